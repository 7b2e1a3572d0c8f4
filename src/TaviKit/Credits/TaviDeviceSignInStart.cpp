/*
 * Converts a device-code sign-in start between the gateway's JSON and the struct. decode reads
 * each of the six keys into its member through the decoder, and toJson writes them back under the
 * same names with a chained object writer, strings first and the two second counts last.
 */
#include "TaviKit/Credits/TaviDeviceSignInStart.h"

#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

TaviDeviceSignInStart TaviDeviceSignInStart::decode(const TaviJsonDecoder &json)
{
    TaviDeviceSignInStart start;
    start.deviceCode = json.string("device_code");
    start.userCode = json.string("user_code");
    start.verificationURI = json.string("verification_uri");
    start.verificationURIComplete = json.string("verification_uri_complete");
    start.expiresIn = json.int64("expires_in");
    start.interval = json.int64("interval");
    return start;
}

QByteArray TaviDeviceSignInStart::toJson() const
{
    TaviJsonObjectWriter writer;
    writer.string("device_code", deviceCode)
        .string("user_code", userCode)
        .string("verification_uri", verificationURI)
        .string("verification_uri_complete", verificationURIComplete)
        .integer("expires_in", expiresIn)
        .integer("interval", interval);
    return *writer.finish();
}
