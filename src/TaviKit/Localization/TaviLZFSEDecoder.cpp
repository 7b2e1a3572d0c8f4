/*
 * Decodes an LZFSE container held in memory into a QByteArray. decode builds a StreamDecoder,
 * which walks the input block by block from m_pos and dispatches on each block's four-byte magic
 * to rawBlock, lzvnBlock or lzfseBlock. All three append to the single m_out vector, so a match
 * may copy from earlier blocks. An LZFSE block reads its frequency header with decodeFrequencies
 * and builds finite-state tables with buildTable. It then pulls literals and (literal run, match
 * length, distance) triples through BackwardBitReader and decodeValue. Every failure throws
 * through fail, so output is returned only once the end marker is reached.
 */
#include "TaviKit/Localization/TaviLZFSEDecoder.h"

#include "TaviKit/Localization/TaviLZFSEError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

using Kind = TaviLZFSEError::Kind;

// Compared against load32, which reads little-endian, so the low byte of each value is the first
// byte of the block in the stream.
constexpr uint32_t kMagicEnd = 0x24787662;  // "bvx$"
constexpr uint32_t kMagicRaw = 0x2d787662;  // "bvx-"
constexpr uint32_t kMagicV1 = 0x31787662;   // "bvx1"
constexpr uint32_t kMagicV2 = 0x32787662;   // "bvx2"
constexpr uint32_t kMagicLZVN = 0x6e787662; // "bvxn"

// Alphabet sizes of the literal-run (L), match-length (M) and distance (D) values and of literal
// bytes, then the number of states in each table. Every state read from a block header must be
// below its table's count.
constexpr int kLSymbols = 20;
constexpr int kMSymbols = 20;
constexpr int kDSymbols = 64;
constexpr int kLiteralSymbols = 256;
constexpr int kLStates = 64;
constexpr int kMStates = 64;
constexpr int kDStates = 256;
constexpr int kLiteralStates = 1024;
// Per-block limits: lzfseBlock rejects headers whose counts exceed them, which also bounds the
// literal buffer it allocates.
constexpr uint32_t kMatchesPerBlock = 10000;
constexpr uint32_t kLiteralsPerBlock = 4 * kMatchesPerBlock;
// Bytes of a v2 header before its frequency tables: magic, raw size and three 64-bit field words.
constexpr size_t kV2FixedHeader = 32;

// Symbols 0 to 15 carry no extra bits and so stand for their own value; only the last four read
// extra bits.
constexpr std::array<uint8_t, kLSymbols> kLExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
constexpr std::array<uint8_t, kMSymbols> kMExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11};

// Base values follow from the extra bits: each symbol starts where the
// previous one's range ends.
template <size_t N>
constexpr std::array<int32_t, N> baseValues(const std::array<uint8_t, N> &extraBits)
{
    std::array<int32_t, N> base{};
    int32_t next = 0;
    for (size_t i = 0; i < N; ++i) {
        base[i] = next;
        // For kLExtraBits, symbols 0 to 15 get bases 0 to 15. Symbol 16 starts at 16 and spans 4
        // values, 17 starts at 20, 18 at 28 and 19 at 60.
        next += int32_t(1) << extraBits[i];
    }
    return base;
}

constexpr std::array<uint8_t, kDSymbols> distanceExtraBits()
{
    std::array<uint8_t, kDSymbols> bits{};
    for (int i = 0; i < kDSymbols; ++i)
        bits[i] = uint8_t(i / 4);
    return bits;
}

constexpr std::array<uint8_t, kDSymbols> kDExtraBits = distanceExtraBits();
constexpr std::array<int32_t, kLSymbols> kLBase = baseValues(kLExtraBits);
constexpr std::array<int32_t, kMSymbols> kMBase = baseValues(kMExtraBits);
constexpr std::array<int32_t, kDSymbols> kDBase = baseValues(kDExtraBits);
// Pins the last base of each table, so a change to any extra-bits table shows up at compile time.
static_assert(kLBase[19] == 60 && kMBase[19] == 312 && kDBase[63] == 229372);

[[noreturn]] void fail(Kind kind, size_t offset, const char *detail)
{
    // Every decoding error leaves through here; offset is either the block's start or the
    // decoder's current position.
    throw TaviLZFSEError(kind, qsizetype(offset), QString::fromLatin1(detail));
}

uint32_t load32(const uint8_t *p)
{
    // Little-endian, byte by byte, so the result does not depend on the host's byte order or on
    // alignment.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t load64(const uint8_t *p)
{
    return uint64_t(load32(p)) | uint64_t(load32(p + 4)) << 32;
}

// Reads an FSE bit stream backwards from the end of its bytes: the stream's
// first bits are the most significant bits of its last bytes.
class BackwardBitReader
{
public:
    // initialBits (-7...0) tells how many top bits of the last byte are padding,
    // so the stream holds size * 8 + initialBits bits. Very repetitive input
    // gives streams of a few bytes or none at all; such a stream is valid as
    // long as it holds the bits it declares, and reading past them fails.
    BackwardBitReader(const uint8_t *bytes, size_t size, int initialBits, size_t blockOffset)
        : m_bytes(bytes)
        , m_next(size)
        , m_blockOffset(blockOffset)
    {
        // Rejects a padding count outside -7 to 0, and an empty stream that claims bits, before
        // any byte is read.
        if (initialBits < -7 || initialBits > 0 || (size == 0 && initialBits != 0))
            fail(Kind::corruptBlock, blockOffset, "bit stream too short");
        // Loads up to the last eight bytes with the last byte highest. Example: 3 bytes and
        // initialBits -3 hold 24 bits, of which 21 are readable and the top 3 must be zero.
        const size_t first = std::min<size_t>(size, 8);
        m_next = size - first;
        for (size_t i = 0; i < first; ++i)
            m_accum = (m_accum << 8) | bytes[size - 1 - i];
        m_bits = int(first * 8) + initialBits;
        // With 64 bits held the shift would be undefined, so the padding check runs only when
        // fewer are held; a full first load has initialBits 0 and no padding.
        if (m_bits < 64 && (m_accum >> m_bits) != 0)
            fail(Kind::corruptBlock, blockOffset, "bit stream padding is not zero");
    }

    uint32_t pull(int count)
    {
        if (count == 0)
            return 0;
        if (m_bits < count) {
            // Adds whole bytes only while 56 or fewer bits are held, so the 64-bit accumulator
            // never overflows.
            while (m_bits <= 56 && m_next > 0) {
                m_accum = (m_accum << 8) | m_bytes[--m_next];
                m_bits += 8;
            }
            if (m_bits < count)
                fail(Kind::corruptBlock, m_blockOffset, "bit stream exhausted");
        }
        m_bits -= count;
        // Returns the top count bits of those held and clears them, leaving the rest at the
        // bottom. Example: holding 1011001110, pull(3) gives 101 and leaves 7 bits; the m_bits ==
        // 0 case avoids a shift by 64.
        const uint32_t value = uint32_t(m_accum >> m_bits);
        m_accum &= m_bits == 0 ? 0 : (~uint64_t(0) >> (64 - m_bits));
        return value;
    }

private:
    // m_next counts the bytes not yet loaded; they are taken from the end toward the start.
    const uint8_t *m_bytes;
    size_t m_next;
    size_t m_blockOffset;
    uint64_t m_accum = 0;
    int m_bits = 0;
};

struct LiteralEntry {
    // The symbol a state emits, how many bits to pull, and the delta those bits are added to for
    // the next state.
    uint8_t bits = 0;
    uint8_t symbol = 0;
    int32_t delta = 0;
};

struct ValueEntry {
    // totalBits is the state bits plus valueBits, so decodeValue pulls both in one read; the value
    // is base plus the valueBits extra bits.
    uint8_t totalBits = 0;
    uint8_t valueBits = 0;
    int32_t delta = 0;
    int32_t base = 0;
};

// Spreads each symbol's frequency over consecutive states. Every entry's
// next state (delta plus the bits it reads) stays below nstates; states the
// frequencies do not reach keep a zero entry, which is harmless.
template <typename Fill>
void buildTable(int nstates, const uint16_t *freq, int nsymbols, size_t blockOffset, Fill fill)
{
    int sum = 0;
    for (int i = 0; i < nsymbols; ++i)
        sum += freq[i];
    if (sum > nstates)
        fail(Kind::corruptBlock, blockOffset, "frequency table exceeds its states");
    // k is chosen so that f << k falls between nstates and twice nstates. The first j0 states of a
    // symbol read k bits and the rest read k - 1, so together they cover 0 to nstates - 1 once.
    // Example: nstates 64 and f 5 give k = 29 - 25 = 4 and j0 = 8 - 5 = 3. Three states read 4
    // bits with deltas 16, 32 and 48; two read 3 bits with deltas 0 and 8.
    const int nclz = std::countl_zero(uint32_t(nstates));
    int state = 0;
    for (int symbol = 0; symbol < nsymbols; ++symbol) {
        const int f = freq[symbol];
        if (f == 0)
            continue;
        const int k = std::countl_zero(uint32_t(f)) - nclz;
        const int j0 = ((2 * nstates) >> k) - f;
        for (int j = 0; j < f; ++j, ++state) {
            if (j < j0)
                fill(state, symbol, k, ((f + j) << k) - nstates);
            else
                fill(state, symbol, k - 1, (j - j0) << (k - 1));
        }
    }
}

void buildValueTable(std::vector<ValueEntry> &table, int nstates, const uint16_t *freq, int nsymbols,
                     const uint8_t *extraBits, const int32_t *base, size_t blockOffset)
{
    table.assign(size_t(nstates), ValueEntry{});
    buildTable(nstates, freq, nsymbols, blockOffset, [&](int state, int symbol, int k, int delta) {
        // Stores the symbol's own extra-bit count and base next to the state transition, so
        // decoding needs no second lookup.
        table[size_t(state)] = ValueEntry{uint8_t(k + extraBits[symbol]), extraBits[symbol], delta, base[symbol]};
    });
}

int32_t decodeValue(const std::vector<ValueEntry> &table, uint32_t &state, BackwardBitReader &in)
{
    const ValueEntry &entry = table[state];
    // The high part of the pulled bits feeds the next state and the low valueBits are the extra
    // value. Example: k 2, valueBits 3 and bits 10110 give next state delta + 2 and value base +
    // 6.
    const uint32_t bits = in.pull(entry.totalBits);
    state = uint32_t(entry.delta + int32_t(bits >> entry.valueBits));
    const uint32_t extra = entry.valueBits == 0 ? 0 : (bits & ((uint32_t(1) << entry.valueBits) - 1));
    return entry.base + int32_t(extra);
}

// Reads the frequency tables of a v2 header: 360 values in a small prefix
// code, least significant bits first, filling the header exactly.
void decodeFrequencies(const uint8_t *begin, const uint8_t *end, uint16_t *freq, int count, size_t blockOffset)
{
    static constexpr int8_t nbitsTable[32] = {2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14,
                                              2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14};
    static constexpr int8_t valueTable[32] = {0, 2, 1, 4, 0, 3, 1, -1, 0, 2, 1, 5, 0, 3, 1, -1,
                                              0, 2, 1, 6, 0, 3, 1, -1, 0, 2, 1, 7, 0, 3, 1, -1};
    uint32_t accum = 0;
    int accumBits = 0;
    const uint8_t *src = begin;
    for (int i = 0; i < count; ++i) {
        // Keeps up to 32 bits in the accumulator, least significant first, while input remains.
        while (src < end && accumBits + 8 <= 32) {
            accum |= uint32_t(*src++) << accumBits;
            accumBits += 8;
        }
        // The low five bits index both tables. An 8-bit code carries a 4-bit value above its 4-bit
        // prefix and adds 8; a 14-bit code carries a 10-bit value and adds 24.
        const uint32_t low = accum & 31;
        const int nbits = nbitsTable[low];
        uint32_t value;
        if (nbits == 8)
            value = 8 + ((accum >> 4) & 0xf);
        else if (nbits == 14)
            value = 24 + ((accum >> 4) & 0x3ff);
        else
            value = uint32_t(valueTable[low]);
        // The check comes after the value is computed because the code length is known only from
        // the low bits; a code longer than the bits left means the header ran out.
        if (nbits > accumBits)
            fail(Kind::corruptBlock, blockOffset, "frequency tables truncated");
        freq[i] = uint16_t(value);
        accum >>= nbits;
        accumBits -= nbits;
    }
    // After all values, fewer than eight bits may remain and every header byte must have been
    // consumed, so the tables end exactly at headerSize.
    if (accumBits >= 8 || src != end)
        fail(Kind::corruptBlock, blockOffset, "frequency tables do not fill the header");
}

class StreamDecoder
{
public:
    // A negative maximum counts as 0, so any block with data fails reserveOutput.
    StreamDecoder(const QByteArray &input, qsizetype maximumOutput)
        : m_in(reinterpret_cast<const uint8_t *>(input.constData()))
        , m_size(size_t(input.size()))
        , m_maximum(size_t(maximumOutput < 0 ? 0 : maximumOutput))
    {
    }

    QByteArray run()
    {
        for (;;) {
            // Fewer than four bytes left means no magic can be read; the two messages tell an
            // empty input from one without a marker.
            if (m_size - m_pos < 4)
                fail(Kind::truncated, m_pos, m_pos == 0 && m_size == 0 ? "empty input" : "no end-of-stream marker");
            const uint32_t magic = load32(m_in + m_pos);
            switch (magic) {
            case kMagicEnd:
                m_pos += 4;
                // Only the end marker returns output; any bytes after it are not examined.
                return QByteArray(reinterpret_cast<const char *>(m_out.data()), qsizetype(m_out.size()));
            case kMagicRaw:
                rawBlock();
                break;
            case kMagicLZVN:
                lzvnBlock();
                break;
            case kMagicV2:
                lzfseBlock();
                break;
            case kMagicV1:
                fail(Kind::unsupportedBlock, m_pos, "LZFSE blocks with uncompressed tables are not read");
            default:
                fail(Kind::badMagic, m_pos, "unknown block magic");
            }
        }
    }

private:
    void need(size_t offset, size_t count, const char *what) const
    {
        // Tests the offset first so that offset + count is never formed and cannot wrap.
        if (offset > m_size || m_size - offset < count)
            fail(Kind::truncated, m_pos, what);
    }

    void reserveOutput(uint64_t rawBytes)
    {
        // reserveOutput is the only place blocks raise their limit, and each block stops at that
        // limit, so m_out.size() never exceeds m_maximum and this subtraction cannot wrap.
        // Example: a maximum of 100, 90 bytes out and rawBytes 11 fail.
        if (rawBytes > m_maximum - m_out.size())
            fail(Kind::outputTooLarge, m_pos, "block too large");
        m_out.reserve(m_out.size() + size_t(rawBytes));
    }

    void rawBlock()
    {
        need(m_pos, 8, "raw block header");
        // The header is magic plus a 32-bit size, and the payload is copied as it stands.
        const uint32_t rawBytes = load32(m_in + m_pos + 4);
        need(m_pos + 8, rawBytes, "raw block payload");
        reserveOutput(rawBytes);
        m_out.insert(m_out.end(), m_in + m_pos + 8, m_in + m_pos + 8 + rawBytes);
        m_pos += 8 + size_t(rawBytes);
    }

    // Copies a match; the distance may reach back into earlier blocks' output.
    void copyMatch(size_t distance, size_t length, size_t limit)
    {
        if (length == 0)
            return;
        // Distance counts back from the current end of the output, so 0 and anything past the
        // start are rejected.
        if (distance == 0 || distance > m_out.size())
            fail(Kind::corruptBlock, m_pos, "match distance before the start of the output");
        if (length > limit - m_out.size())
            fail(Kind::corruptBlock, m_pos, "match runs past the block's size");
        // Copies byte by byte so an overlapping match repeats itself: with distance 1 and length
        // 4, the last byte is appended four times.
        size_t from = m_out.size() - distance;
        for (size_t i = 0; i < length; ++i)
            m_out.push_back(m_out[from++]);
    }

    void lzvnBlock()
    {
        // The header is magic, decoded size and payload size, 4 bytes each.
        need(m_pos, 12, "LZVN block header");
        const uint32_t rawBytes = load32(m_in + m_pos + 4);
        const uint32_t payloadBytes = load32(m_in + m_pos + 8);
        need(m_pos + 12, payloadBytes, "LZVN block payload");
        reserveOutput(rawBytes);
        // The block must produce exactly rawBytes, checked after the end opcode; literals and
        // matches may not pass this limit.
        const size_t limit = m_out.size() + rawBytes;
        const uint8_t *src = m_in + m_pos + 12;
        const uint8_t *const end = src + payloadBytes;
        size_t previousDistance = 0;

        auto bytesLeft = [&]() { return size_t(end - src); };
        auto require = [&](size_t count) {
            if (bytesLeft() < count)
                fail(Kind::corruptBlock, m_pos, "LZVN payload truncated");
        };

        for (;;) {
            require(1);
            const uint8_t opc = src[0];
            size_t literals = 0;
            size_t matchLength = 0;
            // Opcodes without a distance field reuse the last distance a match used.
            size_t distance = previousDistance;
            if (opc >= 0xf0) { // lrg_m / sml_m
                if (opc == 0xf0) {
                    require(2);
                    matchLength = size_t(src[1]) + 16;
                    src += 2;
                } else {
                    matchLength = opc & 0x0f;
                    src += 1;
                }
            } else if (opc >= 0xe0) { // lrg_l / sml_l
                if (opc == 0xe0) {
                    require(2);
                    literals = size_t(src[1]) + 16;
                    src += 2;
                } else {
                    literals = opc & 0x0f;
                    src += 1;
                }
            } else if (opc >= 0xa0 && opc <= 0xbf) { // med_d
                require(3);
                const uint32_t word = uint32_t(src[1]) | uint32_t(src[2]) << 8;
                literals = (opc >> 3) & 3;
                // Example: opc 0xa5 with bytes 0x0d 0x00 gives word 13, no literals, match length
                // ((5 << 2) | 1) + 3 = 24 and distance 13 >> 2 = 3.
                matchLength = (((opc & 7u) << 2) | (word & 3u)) + 3;
                distance = word >> 2;
                src += 3;
            } else if ((opc >= 0x70 && opc <= 0x7f) || (opc >= 0xd0 && opc <= 0xdf)) {
                fail(Kind::corruptBlock, m_pos, "undefined LZVN opcode");
            } else if ((opc & 7) == 7) { // lrg_d
                require(3);
                literals = opc >> 6;
                matchLength = ((opc >> 3) & 7u) + 3;
                distance = uint32_t(src[1]) | uint32_t(src[2]) << 8;
                src += 3;
            } else if ((opc & 7) == 6) {
                if (opc == 0x06) { // end of stream: the opcode and seven more bytes
                    // The end opcode takes eight bytes in all, which must be present in the
                    // payload.
                    require(8);
                    src += 8;
                    break;
                }
                if (opc == 0x0e || opc == 0x16) { // nop
                    src += 1;
                    continue;
                }
                // Opcodes ending in 6 below 0x40, other than end and the two nops, have no
                // meaning.
                if (opc < 0x40)
                    fail(Kind::corruptBlock, m_pos, "undefined LZVN opcode");
                literals = opc >> 6; // pre_d: previous distance
                matchLength = ((opc >> 3) & 7u) + 3;
                src += 1;
            } else { // sml_d
                require(2);
                literals = opc >> 6;
                matchLength = ((opc >> 3) & 7u) + 3;
                // Example: opc 0x4a reads 1 literal, match length ((0x4a >> 3) & 7) + 3 = 4 and
                // distance (2 << 8) | src[1].
                distance = (size_t(opc & 7u) << 8) | src[1];
                src += 2;
            }

            // Each instruction's literals come from the payload right after the opcode and are
            // written before its match.
            if (literals > 0) {
                require(literals);
                if (literals > limit - m_out.size())
                    fail(Kind::corruptBlock, m_pos, "literals run past the block's size");
                m_out.insert(m_out.end(), src, src + literals);
                src += literals;
            }
            if (matchLength > 0) {
                copyMatch(distance, matchLength, limit);
                // Only a copied match updates the remembered distance.
                previousDistance = distance;
            }
        }
        // Both the payload and the output must be used exactly.
        if (src != end || m_out.size() != limit)
            fail(Kind::corruptBlock, m_pos, "LZVN block size does not match its header");
        m_pos += 12 + size_t(payloadBytes);
    }

    void lzfseBlock()
    {
        // Errors in this block report its start rather than the point inside it.
        const size_t blockOffset = m_pos;
        need(m_pos, kV2FixedHeader, "LZFSE block header");
        const uint8_t *header = m_in + m_pos;
        const uint32_t rawBytes = load32(header + 4);
        const uint64_t f0 = load64(header + 8);
        const uint64_t f1 = load64(header + 16);
        const uint64_t f2 = load64(header + 24);

        const uint32_t nLiterals = uint32_t(f0 & 0xfffff);
        const uint32_t nLiteralPayload = uint32_t((f0 >> 20) & 0xfffff);
        const uint32_t nMatches = uint32_t((f0 >> 40) & 0xfffff);
        // A 3-bit field minus 7 gives the -7 to 0 padding count BackwardBitReader expects.
        const int literalBits = int((f0 >> 60) & 7) - 7;
        uint32_t literalState[4];
        // Four 10-bit starting states, one for each interleaved literal lane.
        for (int i = 0; i < 4; ++i)
            literalState[i] = uint32_t((f1 >> (10 * i)) & 0x3ff);
        const uint32_t nLmdPayload = uint32_t((f1 >> 40) & 0xfffff);
        const int lmdBits = int((f1 >> 60) & 7) - 7;
        // headerSize counts the fixed 32 bytes plus the frequency tables; the literal payload
        // follows it, then the L/M/D payload.
        const uint64_t headerSize = f2 & 0xffffffff;
        uint32_t lState = uint32_t((f2 >> 32) & 0x3ff);
        uint32_t mState = uint32_t((f2 >> 42) & 0x3ff);
        uint32_t dState = uint32_t((f2 >> 52) & 0x3ff);

        // Every starting state must lie inside its table, so the first lookups stay in range.
        if (headerSize < kV2FixedHeader || nLiterals > kLiteralsPerBlock || nMatches > kMatchesPerBlock
            || lState >= uint32_t(kLStates) || mState >= uint32_t(kMStates) || dState >= uint32_t(kDStates))
            fail(Kind::corruptBlock, blockOffset, "invalid LZFSE block header");
        for (uint32_t s : literalState) {
            if (s >= uint32_t(kLiteralStates))
                fail(Kind::corruptBlock, blockOffset, "invalid LZFSE block header");
        }
        // Computed in 64 bits: a 32-bit size plus two 20-bit counts cannot overflow. The clamp
        // below keeps a 32-bit size_t from truncating it before need checks it.
        const uint64_t blockSize = headerSize + nLiteralPayload + nLmdPayload;
        need(m_pos, size_t(std::min<uint64_t>(blockSize, uint64_t(SIZE_MAX))), "LZFSE block payload");

        constexpr int kAllSymbols = kLSymbols + kMSymbols + kDSymbols + kLiteralSymbols;
        std::array<uint16_t, kAllSymbols> freq{};
        // A header of exactly 32 bytes leaves every frequency at zero, so every table entry stays
        // zero.
        if (headerSize > kV2FixedHeader)
            decodeFrequencies(header + kV2FixedHeader, header + headerSize, freq.data(), kAllSymbols, blockOffset);
        // The decoded frequencies are laid out as L, M and D values, then the 256 literal bytes.
        const uint16_t *lFreq = freq.data();
        const uint16_t *mFreq = lFreq + kLSymbols;
        const uint16_t *dFreq = mFreq + kMSymbols;
        const uint16_t *literalFreq = dFreq + kDSymbols;

        std::vector<LiteralEntry> literalTable(kLiteralStates);
        buildTable(kLiteralStates, literalFreq, kLiteralSymbols, blockOffset,
                   [&](int state, int symbol, int k, int delta) {
                       literalTable[size_t(state)] = LiteralEntry{uint8_t(k), uint8_t(symbol), delta};
                   });
        std::vector<ValueEntry> lTable, mTable, dTable;
        buildValueTable(lTable, kLStates, lFreq, kLSymbols, kLExtraBits.data(), kLBase.data(), blockOffset);
        buildValueTable(mTable, kMStates, mFreq, kMSymbols, kMExtraBits.data(), kMBase.data(), blockOffset);
        buildValueTable(dTable, kDStates, dFreq, kDSymbols, kDExtraBits.data(), kDBase.data(), blockOffset);

        // Literals: four interleaved FSE states.
        std::vector<uint8_t> literals((nLiterals + 3) & ~3u);
        {
            // The literal buffer holds nLiterals rounded up to a multiple of four (5 becomes 8),
            // because the four lanes always decode a full group. Lane i writes every fourth
            // literal, starting at i.
            BackwardBitReader in(header + headerSize, nLiteralPayload, literalBits, blockOffset);
            for (size_t i = 0; i < literals.size(); i += 4) {
                for (int lane = 0; lane < 4; ++lane) {
                    const LiteralEntry &entry = literalTable[literalState[lane]];
                    literals[i + size_t(lane)] = entry.symbol;
                    // The symbol is read from the current state before the state moves on to delta
                    // plus the pulled bits.
                    literalState[lane] = uint32_t(entry.delta + int32_t(in.pull(entry.bits)));
                }
            }
        }

        // Matches: (literal run, match length, distance) triples; a distance
        // of 0 repeats the previous one.
        reserveOutput(rawBytes);
        // Literals and matches of this block may not take the output past limit.
        const size_t limit = m_out.size() + rawBytes;
        BackwardBitReader in(header + headerSize + nLiteralPayload, nLmdPayload, lmdBits, blockOffset);
        size_t literalPos = 0;
        // Distance starts at 0 in every block, so a first match that repeats the distance fails
        // below.
        size_t distance = 0;
        for (uint32_t n = 0; n < nMatches; ++n) {
            const size_t literalRun = size_t(decodeValue(lTable, lState, in));
            const size_t matchLength = size_t(decodeValue(mTable, mState, in));
            const int32_t newDistance = decodeValue(dTable, dState, in);
            // A decoded distance of 0 keeps the previous one.
            if (newDistance != 0)
                distance = size_t(newDistance);

            // literalPos never exceeds nLiterals, so this subtraction cannot wrap.
            if (literalRun > nLiterals - literalPos)
                fail(Kind::corruptBlock, blockOffset, "literal run past the block's literals");
            if (literalRun > limit - m_out.size())
                fail(Kind::corruptBlock, blockOffset, "literals run past the block's size");
            m_out.insert(m_out.end(), literals.begin() + qsizetype(literalPos),
                         literals.begin() + qsizetype(literalPos + literalRun));
            literalPos += literalRun;
            if (matchLength > 0) {
                if (distance == 0 || distance > m_out.size())
                    fail(Kind::corruptBlock, blockOffset, "match distance before the start of the output");
                copyMatch(distance, matchLength, limit);
            }
        }
        // The triples must produce exactly the size the header declared.
        if (m_out.size() != limit)
            fail(Kind::corruptBlock, blockOffset, "LZFSE block size does not match its header");
        // Moves past the header and both payloads.
        m_pos += size_t(blockSize);
    }

    // m_in and m_size view the caller's QByteArray, which must outlive run. m_pos is the offset of
    // the current block, and m_out gathers all blocks' output.
    const uint8_t *m_in;
    size_t m_size;
    size_t m_maximum;
    size_t m_pos = 0;
    std::vector<uint8_t> m_out;
};

} // namespace

namespace TaviLZFSEDecoder {

QByteArray decode(const QByteArray &input, qsizetype maximumOutput)
{
    // Each call uses a fresh decoder, so calls share no state.
    return StreamDecoder(input, maximumOutput).run();
}

} // namespace TaviLZFSEDecoder
