#pragma once

#include <QString>

#include <optional>

// Builds the JavaScript programs that let an agent read and drive a web page shown by the host's
// embedded web view. Each program is one self-invoking function expression whose value is a JSON
// text; the host evaluates it in the page and hands the text back to the agent. Nothing here
// evaluates anything.
//
// Page-side names: `window.__taviRefMap` (ref → element of the last snapshot),
// `window.__taviLastSnapshot` (the last snapshot, for differences) and the element id
// `__taviAgentHighlightRing` (the ring drawn around a clicked or filled element).
//
// Element refs are "@e" + the element's 1-based place in the last snapshot; "@7" reads as "@e7".
// A target given to the inspect, click and fill scripts is a ref, "text=" + a visible text, or a
// CSS selector.
//
// Every text goes into a script through jsonStringLiteral(), so no target, value or label can
// end a string or the script early; badges are written as text, never as markup.
namespace TaviWebPageAgentBridge {

// Interactive elements and the page text. MAX_NODES = maxNodes in 10...200, MAX_TEXT =
// maxTextChars in 400...16000; mode "all", "forms", "buttons" or "links" (any other: "all").
// With `diff` and a previous snapshot of the same URL the answer lists only what changed.
// In an element line the label and value are quoted with their quotes, backslashes and
// control characters escaped (a label cannot forge another element), and the value of a
// password, card number, card security code or one-time code field (type "password",
// autocomplete "cc-number", "cc-csc", "one-time-code") reads "••••".
QString snapshotScript(int maxNodes, int maxTextChars, const QString &mode, bool diff);
// The page's main text, its last maxChars (500...20000) characters.
QString extractTextScript(int maxChars);
// {ok, found, tag, label} of the target.
QString inspectTargetScript(const QString &target);
// Clicks the target and rings it with the badge (`label`, else the element's own label).
QString clickScript(const QString &target, const std::optional<QString> &label = std::nullopt);
// Types `value` into the target (an input, a text area or an editable element); a blank target
// falls back to the page's message composer. Rings it with the badge (`label`, else "Draft").
QString fillScript(const QString &target, const QString &value, const std::optional<QString> &label = std::nullopt);
// keydown, keypress and keyup of `key` on the focused element.
QString pressKeyScript(const QString &key);
// "top", "bottom", "up" or down by amount (80...3000) pixels; answers the progress in percent.
QString scrollScript(const QString &direction, int amount);

// Advice for the host: whether a click or fill on this target may send, pay, buy, delete or
// report something, judged from the target, its label and the text of the element it resolved
// to, lower-cased both the usual and the Turkish way (so "SİL" and "YANITLA" count). The host
// gates every click and fill itself, passing the text the inspect script found.
bool isRiskyAction(const QString &target, const std::optional<QString> &label = std::nullopt,
                   const std::optional<QString> &resolvedElementText = std::nullopt);

// The snapshot script's JSON as the compact text given to a language model; a text that is not
// a JSON object comes back unchanged. What the page supplied (title, address, element lines,
// content) cannot start a line of its own: a line-ending or control character in it is written
// as an escape ("\n", "\u2028"); the content keeps its own lines.
QString formatCompactSnapshot(const QString &json);

// The text as a JSON string literal, quotes included. "/" is written "\/" and U+2028 and U+2029
// as escapes, so the literal is safe in any JavaScript source and inside an HTML script element.
QString jsonStringLiteral(const QString &text);

} // namespace TaviWebPageAgentBridge
