#pragma once
// The model shared by the LZHUF encoder and decoder (kvLzh.cpp): the ring-buffer
// parameters, the fixed code of the upper 6 bits of a match position and the
// adaptive Huffman tree over literals and match lengths. Both sides must update the
// tree identically, symbol by symbol, so it lives here once.
#include <array>
#include <cstdint>

namespace kv::lzh {

inline constexpr int kRingSize = 4096; // N
inline constexpr int kRingMask = kRingSize - 1;
inline constexpr int kLookAhead = 60;                     // F: longest match
inline constexpr int kThreshold = 2;                      // matches longer than this are coded
inline constexpr int kRingStart = kRingSize - kLookAhead; // first write position; bytes before are blanks
inline constexpr int kSymbols = 256 - kThreshold + kLookAhead; // 314: literals, then lengths 3..60
inline constexpr int kNodes = 2 * kSymbols - 1;                // 627
inline constexpr int kRoot = kNodes - 1;
inline constexpr unsigned kMaxFreq = 0x8000; // root frequency that triggers a rebuild

// Fixed prefix code of a position's upper 6 bits: a canonical code with 1 code of
// 3 bits, 3 of 4, 8 of 5, 12 of 6, 24 of 7 and 16 of 8 bits (LZHUF's p_len/p_code
// and d_code/d_len tables, derived rather than typed in).
struct PositionCode {
    std::array<uint8_t, 64> length{};    // code length of each upper value
    std::array<uint8_t, 64> code{};      // the code, left-aligned in 8 bits
    std::array<uint8_t, 256> upper{};    // by the next 8 stream bits: the upper value...
    std::array<uint8_t, 256> lengthOf{}; // ...and the length of its code
};

constexpr PositionCode makePositionCode() {
    PositionCode t;
    constexpr int counts[] = {1, 3, 8, 12, 24, 16}; // codes of 3..8 bits
    unsigned next = 0;
    int value = 0;
    for (int len = 3; len <= 8; ++len) {
        for (int n = 0; n < counts[len - 3]; ++n, ++value, ++next) {
            t.length[value] = uint8_t(len);
            t.code[value] = uint8_t(next << (8 - len));
            for (unsigned low = 0; low < (1u << (8 - len)); ++low) {
                t.upper[t.code[value] + low] = uint8_t(value);
                t.lengthOf[t.code[value] + low] = uint8_t(len);
            }
        }
        next <<= 1;
    }
    return t;
}

inline constexpr PositionCode kPositionCode = makePositionCode();

// Adaptive Huffman tree with the sibling property: nodes are kept sorted by
// frequency, the two children of a node are adjacent (son, son + 1), leaves are
// stored as son >= kNodes (symbol + kNodes).
class AdaptiveHuffman {
public:
    AdaptiveHuffman() {
        for (int i = 0; i < kSymbols; ++i) {
            m_freq[i] = 1;
            m_son[i] = i + kNodes;
            m_parent[i + kNodes] = i;
        }
        for (int i = 0, j = kSymbols; j <= kRoot; i += 2, ++j) {
            m_freq[j] = m_freq[i] + m_freq[i + 1];
            m_son[j] = i;
            m_parent[i] = m_parent[i + 1] = j;
        }
        m_freq[kNodes] = 0xFFFF; // sentinel above every real frequency
        m_parent[kRoot] = 0;
    }

    // The code of a symbol, root bit first: returns its length, the bits in the low
    // end of `bits`. Depth stays far below 64: root frequency < 2^16 bounds it.
    int code(int symbol, uint64_t& bits) const {
        uint64_t c = 0;
        int len = 0;
        int k = m_parent[symbol + kNodes];
        do {
            c |= uint64_t(k & 1) << len; // odd node: the second child, bit 1
            ++len;
        } while ((k = m_parent[k]) != kRoot);
        bits = c;
        return len;
    }

    // Walks from the root, one bit per level; returns the symbol.
    template <class ReadBit> int decode(ReadBit&& readBit) const {
        unsigned c = unsigned(m_son[kRoot]);
        while (c < unsigned(kNodes))
            c = unsigned(m_son[c + readBit()]);
        return int(c) - kNodes;
    }

    // Counts one more occurrence of the symbol and restores the ordering.
    void update(int symbol) {
        if (m_freq[kRoot] == kMaxFreq) rebuild();
        int c = m_parent[symbol + kNodes];
        do {
            const unsigned k = ++m_freq[c];
            int l = c + 1;
            if (k > m_freq[l]) {
                // Swap c with the last node of a lower frequency than k.
                while (k > m_freq[++l]) {
                }
                --l;
                m_freq[c] = m_freq[l];
                m_freq[l] = k;

                const int i = m_son[c];
                m_parent[i] = l;
                if (i < kNodes) m_parent[i + 1] = l;
                const int j = m_son[l];
                m_son[l] = i;
                m_parent[j] = c;
                if (j < kNodes) m_parent[j + 1] = c;
                m_son[c] = j;
                c = l;
            }
        } while ((c = m_parent[c]) != 0);
    }

private:
    // Halves every leaf frequency (rounding up) and builds the tree again.
    void rebuild() {
        int j = 0;
        for (int i = 0; i < kNodes; ++i) {
            if (m_son[i] >= kNodes) {
                m_freq[j] = (m_freq[i] + 1) / 2;
                m_son[j] = m_son[i];
                ++j;
            }
        }
        for (int i = 0, n = kSymbols; n < kNodes; i += 2, ++n) {
            const unsigned f = m_freq[i] + m_freq[i + 1];
            int k = n - 1;
            while (f < m_freq[k])
                --k;
            ++k;
            // Insert the new node at k, shifting n - k entries up by one.
            for (int m = n; m > k; --m) {
                m_freq[m] = m_freq[m - 1];
                m_son[m] = m_son[m - 1];
            }
            m_freq[k] = f;
            m_son[k] = i;
        }
        for (int i = 0; i < kNodes; ++i) {
            const int k = m_son[i];
            if (k >= kNodes)
                m_parent[k] = i;
            else
                m_parent[k] = m_parent[k + 1] = i;
        }
    }

    std::array<unsigned, kNodes + 1> m_freq{};
    std::array<int, kNodes + kSymbols> m_parent{}; // [kNodes + symbol]: the leaf of a symbol
    std::array<int, kNodes> m_son{};
};

} // namespace kv::lzh
