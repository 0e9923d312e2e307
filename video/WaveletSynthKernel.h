// Vector body of the synthesis, included once per instruction set by
// WaveletSynthesis.cpp with these macros defined: SYNTH_SUFFIX, SYNTH_ATTR,
// VEC, VLANES, VLOAD, VSTORE, VADD, VSUB, VMULHI, VSHL2, VSET1, VINTERLEAVE,
// VMULLO, VOR, VALLZERO (every lane 0), SYNTH_SHORT_ROW (rows with fewer than
// VLANES high samples), VPACK (VLANES words from 2 x VLANES luma and VLANES +
// VLANES chroma samples).
// Optional, for lines whose sample 0 starts a vector: VLOADA (aligned load),
// VPREV1/VPREV2 and VNEXT1/VNEXT2 (the line shifted by one or two samples from
// two adjacent vectors), VSTORE_FIRST (the first k lanes only),
// SYNTH_TWO_STRIPS (enough registers for two column strips at once).
// No include guard: it is meant to be included more than once.

#define SYNTH_CAT2(a, b) a##b
#define SYNTH_CAT(a, b) SYNTH_CAT2(a, b)
#define SYNTH_FN(name) SYNTH_CAT(name, SYNTH_SUFFIX)

// Even output 2i from low i-1..i+1 and high i-2..i+1.
static SYNTH_ATTR inline VEC SYNTH_FN(EvenV)(VEC l0, VEC lm1, VEC lp1, VEC hm2, VEC hm1, VEC h0, VEC hp1) {
    VEC t = VMULHI(l0, VSET1(18270));
    t = VSUB(t, VMULHI(VADD(hm1, h0), VSET1(8745)));
    t = VADD(t, VMULHI(VADD(lm1, lp1), VSET1(-942)));
    t = VSUB(t, VMULHI(VADD(hm2, hp1), VSET1(-552)));
    return VSHL2(t);
}

// Odd output 2i+1 from low i-1..i+2 and high i-2..i+2.
static SYNTH_ATTR inline VEC SYNTH_FN(OddV)(VEC lm1, VEC l0, VEC lp1, VEC lp2, VEC hm2, VEC hm1, VEC h0, VEC hp1,
                                            VEC hp2) {
    VEC t = VMULHI(h0, VSET1(19757));
    t = VADD(t, VMULHI(VADD(l0, lp1), VSET1(9687)));
    t = VADD(t, VMULHI(VADD(hm1, hp1), VSET1(-2562)));
    t = VADD(t, VMULHI(VADD(lm1, lp2), VSET1(-1494)));
    t = VADD(t, VMULHI(VADD(hm2, hp2), VSET1(877)));
    return VSHL2(t);
}

#ifdef VLOADA
// Lines whose sample 0 starts a vector, with a whole vector readable before
// and after them: each is loaded once per vector and its shifted neighbours
// come from the vectors before and after, held in registers. Lanes past the
// line's end compute whatever the spare room holds and are never stored.
// With bOddOnly, out[k] is output 2k + 1 alone.
// With bLowOnly the high line is all zero and only the low terms are taken
// (H is not read).
template <bool bOddOnly, bool bLowOnly>
static SYNTH_ATTR void SYNTH_FN(RowRegs)(const int16_t* L, const int16_t* H, int nLow, int nHigh, int16_t* out) {
    (void)H;
    VEC lp = VLOADA(L - VLANES), lc = VLOADA(L), hp = VSET1(0), hc = VSET1(0);
    if constexpr (!bLowOnly) {
        hp = VLOADA(H - VLANES);
        hc = VLOADA(H);
    }
    const int n = bOddOnly ? nHigh : nLow + nHigh;
    const int end = bOddOnly ? nHigh : nLow;
    for (int i = 0; i < end; i += VLANES) {
        const VEC ln = VLOADA(L + i + VLANES);
        const VEC lm1 = VPREV1(lp, lc), lp1 = VNEXT1(lc, ln), lp2 = VNEXT2(lc, ln);
        VEC o, e, hn = hc;
        if constexpr (bLowOnly) {
            o = VSHL2(VADD(VMULHI(VADD(lc, lp1), VSET1(9687)), VMULHI(VADD(lm1, lp2), VSET1(-1494))));
            if constexpr (!bOddOnly)
                e = VSHL2(VADD(VMULHI(lc, VSET1(18270)), VMULHI(VADD(lm1, lp1), VSET1(-942))));
        } else {
            hn = VLOADA(H + i + VLANES);
            const VEC hm2 = VPREV2(hp, hc), hm1 = VPREV1(hp, hc), hp1 = VNEXT1(hc, hn), hp2 = VNEXT2(hc, hn);
            o = SYNTH_FN(OddV)(lm1, lc, lp1, lp2, hm2, hm1, hc, hp1, hp2);
            if constexpr (!bOddOnly) e = SYNTH_FN(EvenV)(lc, lm1, lp1, hm2, hm1, hc, hp1);
        }
        if constexpr (bOddOnly) {
            if (i + VLANES <= n)
                VSTORE(out + i, o);
            else
                VSTORE_FIRST(out + i, o, n - i);
        } else {
            VEC a, b;
            VINTERLEAVE(e, o, a, b);
            const int k = 2 * i;
            if (k + 2 * VLANES <= n) {
                VSTORE(out + k, a);
                VSTORE(out + k + VLANES, b);
            } else {
                VSTORE_FIRST(out + k, a, n - k);
                VSTORE_FIRST(out + k + VLANES, b, n - k - VLANES);
            }
        }
        lp = lc;
        lc = ln;
        hp = hc;
        hc = hn;
    }
}
#endif

// One row from extended low and high lines (index 0 is the first real sample,
// two extension samples before it and three after the end).
static SYNTH_ATTR void SYNTH_FN(RowExt)(const int16_t* L, const int16_t* H, int nLow, int nHigh, int16_t* out) {
    if (nHigh < VLANES) {
        SYNTH_SHORT_ROW(L, H, nLow, nHigh, out);
        return;
    }
#ifdef VLOADA
    return SYNTH_FN(RowRegs)<false, false>(L, H, nLow, nHigh, out);
#else
    auto pairs = [&](int i) SYNTH_ATTR {
        const VEC lm1 = VLOAD(L + i - 1), l0 = VLOAD(L + i), lp1 = VLOAD(L + i + 1), lp2 = VLOAD(L + i + 2);
        const VEC hm2 = VLOAD(H + i - 2), hm1 = VLOAD(H + i - 1), h0 = VLOAD(H + i), hp1 = VLOAD(H + i + 1),
                  hp2 = VLOAD(H + i + 2);
        const VEC e = SYNTH_FN(EvenV)(l0, lm1, lp1, hm2, hm1, h0, hp1);
        const VEC o = SYNTH_FN(OddV)(lm1, l0, lp1, lp2, hm2, hm1, h0, hp1, hp2);
        VEC a, b;
        VINTERLEAVE(e, o, a, b);
        VSTORE(out + 2 * i, a);
        VSTORE(out + 2 * i + VLANES, b);
    };
    int i = 0;
    for (; i + VLANES <= nHigh; i += VLANES) pairs(i);
    // The rest as one more vector that overlaps the last: same values again.
    if (i < nHigh) pairs(nHigh - VLANES);
    for (int k = nHigh; k < nLow; ++k) out[2 * k] = SynthEven1(L + k, H + k);
#endif
}

static SYNTH_ATTR bool SYNTH_FN(ScaleCopyZero)(const int16_t* src, int n, int m, int16_t* dst);
static SYNTH_ATTR void SYNTH_FN(RowLowExt)(const int16_t* L, int nLow, int nHigh, bool bOddOnly, int16_t* out);

// Each row's lines are scaled into extended buffers one row ahead of its
// synthesis, so the vector loads never wait on the copies' stores. A row
// whose high line is all zero takes only the low terms; one whose both lines
// are zero gives zeros.
// (Unused where a body of its own reads the rows straight from the planes.)
[[maybe_unused]] static SYNTH_ATTR void SYNTH_FN(Rows)(const int16_t* pLow, int nLowStride, int nLowScale,
                                                       const int16_t* pHigh, int nHighStride, int nHighScale, int nLow,
                                                       int nHigh, int nRows, int16_t* pOut, int nOutStride) {
    alignas(64) int16_t lbuf[2][EXT_LINE] = {}, hbuf[2][EXT_LINE] = {};
    bool zl[2], zh[2];
    auto prepare = [&](int r) SYNTH_ATTR {
        const int b = r & 1;
        zl[b] = SYNTH_FN(ScaleCopyZero)(pLow + static_cast<ptrdiff_t>(r) * nLowStride, nLow, nLowScale,
                                        lbuf[b] + EXT_FRONT);
        zh[b] = SYNTH_FN(ScaleCopyZero)(pHigh + static_cast<ptrdiff_t>(r) * nHighStride, nHigh, nHighScale,
                                        hbuf[b] + EXT_FRONT);
        ExtendLine(nLow, nHigh, lbuf[b], hbuf[b]);
    };
    if (nRows > 0) prepare(0);
    const int n = nLow + nHigh;
    for (int r = 0; r < nRows; ++r) {
        if (r + 1 < nRows) prepare(r + 1);
        const int b = r & 1;
        int16_t* o = pOut + static_cast<ptrdiff_t>(r) * nOutStride;
        if (zl[b] && zh[b]) {
            int k = 0;
            for (; k + VLANES <= n; k += VLANES) VSTORE(o + k, VSET1(0));
            for (; k < n; ++k) o[k] = 0;
        } else if (zh[b]) {
            SYNTH_FN(RowLowExt)(lbuf[b] + EXT_FRONT, nLow, nHigh, false, o);
        } else {
            SYNTH_FN(RowExt)(lbuf[b] + EXT_FRONT, hbuf[b] + EXT_FRONT, nLow, nHigh, o);
        }
    }
}

// Output row j of a vertical synthesis from the extended row pointer tables
// (L[i] low row i, H[i] high row i, extension rows included).
static SYNTH_ATTR void SYNTH_FN(ColumnRow)(const int16_t* const* L, const int16_t* const* H, int j, int nCols,
                                           int16_t* o) {
    const int i = j >> 1;
    int c = 0;
    if ((j & 1) == 0) {
        const int16_t *lm1 = L[i - 1], *l0 = L[i], *lp1 = L[i + 1];
        const int16_t *hm2 = H[i - 2], *hm1 = H[i - 1], *h0 = H[i], *hp1 = H[i + 1];
        auto even = [&](int x) SYNTH_ATTR {
            VSTORE(o + x, SYNTH_FN(EvenV)(VLOAD(l0 + x), VLOAD(lm1 + x), VLOAD(lp1 + x), VLOAD(hm2 + x),
                                          VLOAD(hm1 + x), VLOAD(h0 + x), VLOAD(hp1 + x)));
        };
        for (; c + VLANES <= nCols; c += VLANES) even(c);
        if (c < nCols && nCols >= VLANES) {
            even(nCols - VLANES);
            c = nCols;
        }
        for (; c < nCols; ++c) o[c] = SynthEven(l0[c], lm1[c], lp1[c], hm2[c], hm1[c], h0[c], hp1[c]);
    } else {
        const int16_t *lm1 = L[i - 1], *l0 = L[i], *lp1 = L[i + 1], *lp2 = L[i + 2];
        const int16_t *hm2 = H[i - 2], *hm1 = H[i - 1], *h0 = H[i], *hp1 = H[i + 1], *hp2 = H[i + 2];
        auto odd = [&](int x) SYNTH_ATTR {
            VSTORE(o + x, SYNTH_FN(OddV)(VLOAD(lm1 + x), VLOAD(l0 + x), VLOAD(lp1 + x), VLOAD(lp2 + x),
                                         VLOAD(hm2 + x), VLOAD(hm1 + x), VLOAD(h0 + x), VLOAD(hp1 + x),
                                         VLOAD(hp2 + x)));
        };
        for (; c + VLANES <= nCols; c += VLANES) odd(c);
        if (c < nCols && nCols >= VLANES) {
            odd(nCols - VLANES);
            c = nCols;
        }
        for (; c < nCols; ++c) o[c] = SynthOdd(lm1[c], l0[c], lp1[c], lp2[c], hm2[c], hm1[c], h0[c], hp1[c], hp2[c]);
    }
}

// Output rows j0..j1 of a vertical synthesis, row j at pOut + (j - j0) *
// nStride. It goes down strips of VLANES columns with the rows in use kept
// in registers, so each output pair loads one new low and one new high row
// instead of nine. Where the registers allow (SYNTH_TWO_STRIPS), two strips
// go down side by side: their chains are independent, so each one's products
// fill the other's waits. The walk is a function of its own: as a lambda
// left out of line, it read its captures back from memory after every store.
// The strip loops are unrolled, so that each strip's rows stay in registers.
#define SYNTH_EACH_STRIP(s) _Pragma("GCC unroll 2") for (int s = 0; s < kStrips; ++s)
template <int kStrips>
static SYNTH_ATTR inline void SYNTH_FN(ColumnStrips)(const int16_t* const* L, const int16_t* const* H, int j0, int j1,
                                                     int x, int16_t* pOut, ptrdiff_t nStride) {
    const int16_t* const* pl = L + (j0 >> 1);
    const int16_t* const* ph = H + (j0 >> 1);
    VEC a[kStrips], b[kStrips], c[kStrips], d[kStrips], e[kStrips], f[kStrips], g[kStrips], h[kStrips], k[kStrips];
    SYNTH_EACH_STRIP(s) {
        const int xs = x + s * VLANES;
        a[s] = VLOAD(pl[-1] + xs);
        b[s] = VLOAD(pl[0] + xs);
        c[s] = VLOAD(pl[1] + xs);
        d[s] = VLOAD(pl[2] + xs);
        e[s] = VLOAD(ph[-2] + xs);
        f[s] = VLOAD(ph[-1] + xs);
        g[s] = VLOAD(ph[0] + xs);
        h[s] = VLOAD(ph[1] + xs);
        k[s] = VLOAD(ph[2] + xs);
    }
    auto slide = [&]() SYNTH_ATTR {
        SYNTH_EACH_STRIP(s) {
            const int xs = x + s * VLANES;
            a[s] = b[s];
            b[s] = c[s];
            c[s] = d[s];
            d[s] = VLOAD(pl[3] + xs);
            e[s] = f[s];
            f[s] = g[s];
            g[s] = h[s];
            h[s] = k[s];
            k[s] = VLOAD(ph[3] + xs);
        }
        ++pl;
        ++ph;
    };
    int16_t* o = pOut + x;
    int j = j0;
    if (j & 1) {
        SYNTH_EACH_STRIP(s)
            VSTORE(o + s * VLANES, SYNTH_FN(OddV)(a[s], b[s], c[s], d[s], e[s], f[s], g[s], h[s], k[s]));
        o += nStride;
        ++j;
        slide();
    }
    for (; j < j1; j += 2, o += 2 * nStride) {
        SYNTH_EACH_STRIP(s) {
            VSTORE(o + s * VLANES, SYNTH_FN(EvenV)(b[s], a[s], c[s], e[s], f[s], g[s], h[s]));
            VSTORE(o + nStride + s * VLANES, SYNTH_FN(OddV)(a[s], b[s], c[s], d[s], e[s], f[s], g[s], h[s], k[s]));
        }
        slide();
    }
    if (j == j1)
        SYNTH_EACH_STRIP(s)
            VSTORE(o + s * VLANES, SYNTH_FN(EvenV)(b[s], a[s], c[s], e[s], f[s], g[s], h[s]));
}

#undef SYNTH_EACH_STRIP

static SYNTH_ATTR void SYNTH_FN(ColumnRange)(const int16_t* const* L, const int16_t* const* H, int j0, int j1,
                                             int nCols, int16_t* pOut, ptrdiff_t nStride) {
    if (nCols < VLANES) {
        for (int j = j0; j <= j1; ++j) SYNTH_FN(ColumnRow)(L, H, j, nCols, pOut + (j - j0) * nStride);
        return;
    }
    // The rest as one more strip (or pair) that overlaps the last: the same
    // values again.
#ifdef SYNTH_TWO_STRIPS
    if (nCols >= 2 * VLANES) {
        int x = 0;
        for (; x + 2 * VLANES <= nCols; x += 2 * VLANES) SYNTH_FN(ColumnStrips)<2>(L, H, j0, j1, x, pOut, nStride);
        if (x < nCols) SYNTH_FN(ColumnStrips)<2>(L, H, j0, j1, nCols - 2 * VLANES, pOut, nStride);
        return;
    }
#endif
    int x = 0;
    for (; x + VLANES <= nCols; x += VLANES) SYNTH_FN(ColumnStrips)<1>(L, H, j0, j1, x, pOut, nStride);
    if (x < nCols) SYNTH_FN(ColumnStrips)<1>(L, H, j0, j1, nCols - VLANES, pOut, nStride);
}

static SYNTH_ATTR void SYNTH_FN(Columns)(const int16_t* pTop, const int16_t* pBottom, int nTop, int nBottom, int nCols,
                                         int16_t* pOut) {
    const int16_t* T[EXT_LINE];
    const int16_t* B[EXT_LINE];
    ExtendRowPointers(pTop, pBottom, nTop, nBottom, nCols, T, B);
    SYNTH_FN(ColumnRange)(T + EXT_FRONT, B + EXT_FRONT, 0, nTop + nBottom - 1, nCols, pOut, nCols);
}

// Only the odd outputs of a row from extended lines: out[k] is output 2k + 1.
static SYNTH_ATTR void SYNTH_FN(RowOddExt)(const int16_t* L, const int16_t* H, int nHigh, int16_t* out) {
    if (nHigh < VLANES) {
        for (int k = 0; k < nHigh; ++k) out[k] = SynthOdd1(L + k, H + k);
        return;
    }
#ifdef VLOADA
    return SYNTH_FN(RowRegs)<true, false>(L, H, nHigh, nHigh, out);
#else
    auto odd = [&](int i) SYNTH_ATTR {
        VSTORE(out + i, SYNTH_FN(OddV)(VLOAD(L + i - 1), VLOAD(L + i), VLOAD(L + i + 1), VLOAD(L + i + 2),
                                       VLOAD(H + i - 2), VLOAD(H + i - 1), VLOAD(H + i), VLOAD(H + i + 1),
                                       VLOAD(H + i + 2)));
    };
    int i = 0;
    for (; i + VLANES <= nHigh; i += VLANES) odd(i);
    if (i < nHigh) odd(nHigh - VLANES);
#endif
}

// A row whose high samples are all zero: every high term is P(0, c) = 0, so
// only the low terms remain (the same sums, the same rounding). With
// bOddOnly, out[k] is output 2k + 1 alone.
static SYNTH_ATTR void SYNTH_FN(RowLowExt)(const int16_t* L, int nLow, int nHigh, bool bOddOnly, int16_t* out) {
    auto evenS = [&](int k) {
        int t = WaveletMulHigh(L[k], 18270);
        t += WaveletMulHigh(Add16(L[k - 1], L[k + 1]), -942);
        return static_cast<int16_t>(static_cast<int16_t>(t) * 4);
    };
    auto oddS = [&](int k) {
        int t = WaveletMulHigh(Add16(L[k], L[k + 1]), 9687);
        t += WaveletMulHigh(Add16(L[k - 1], L[k + 2]), -1494);
        return static_cast<int16_t>(static_cast<int16_t>(t) * 4);
    };
    if (nHigh < VLANES) {
        for (int k = 0; k < nHigh; ++k) out[bOddOnly ? k : 2 * k + 1] = oddS(k);
        if (!bOddOnly)
            for (int k = 0; k < nLow; ++k) out[2 * k] = evenS(k);
        return;
    }
#ifdef VLOADA
    if (bOddOnly) return SYNTH_FN(RowRegs)<true, true>(L, L, nHigh, nHigh, out);
    return SYNTH_FN(RowRegs)<false, true>(L, L, nLow, nHigh, out);
#else
    auto oddV = [&](int i) SYNTH_ATTR {
        VEC t = VMULHI(VADD(VLOAD(L + i), VLOAD(L + i + 1)), VSET1(9687));
        t = VADD(t, VMULHI(VADD(VLOAD(L + i - 1), VLOAD(L + i + 2)), VSET1(-1494)));
        return VSHL2(t);
    };
    auto pairs = [&](int i) SYNTH_ATTR {
        const VEC lm1 = VLOAD(L + i - 1), l0 = VLOAD(L + i), lp1 = VLOAD(L + i + 1), lp2 = VLOAD(L + i + 2);
        VEC e = VADD(VMULHI(l0, VSET1(18270)), VMULHI(VADD(lm1, lp1), VSET1(-942)));
        VEC o = VADD(VMULHI(VADD(l0, lp1), VSET1(9687)), VMULHI(VADD(lm1, lp2), VSET1(-1494)));
        e = VSHL2(e);
        o = VSHL2(o);
        VEC a, b;
        VINTERLEAVE(e, o, a, b);
        VSTORE(out + 2 * i, a);
        VSTORE(out + 2 * i + VLANES, b);
    };
    int i = 0;
    if (bOddOnly) {
        for (; i + VLANES <= nHigh; i += VLANES) VSTORE(out + i, oddV(i));
        if (i < nHigh) VSTORE(out + nHigh - VLANES, oddV(nHigh - VLANES));
        return;
    }
    for (; i + VLANES <= nHigh; i += VLANES) pairs(i);
    if (i < nHigh) pairs(nHigh - VLANES);
    for (int k = nHigh; k < nLow; ++k) out[2 * k] = evenS(k);
#endif
}

// dst = src x m (low 16 bits kept); true when every result is 0. The last
// vector overlaps the one before (the same values again).
static SYNTH_ATTR bool SYNTH_FN(ScaleCopyZero)(const int16_t* src, int n, int m, int16_t* dst) {
    if (n < VLANES) {
        int any = 0;
        for (int i = 0; i < n; ++i) {
            dst[i] = static_cast<int16_t>(src[i] * m);
            any |= dst[i];
        }
        return any == 0;
    }
    const VEC vm = VSET1(m);
    VEC acc = VSET1(0);
    auto run = [&](auto scaled) SYNTH_ATTR {
        auto one = [&](int i) SYNTH_ATTR {
            VEC v = VLOAD(src + i);
            if constexpr (decltype(scaled)::value) v = VMULLO(v, vm);
            VSTORE(dst + i, v);
            acc = VOR(acc, v);
        };
        int i = 0;
        for (; i + VLANES <= n; i += VLANES) one(i);
        if (i < n) one(n - VLANES);
    };
    if (m == 1)
        run(std::false_type{});
    else
        run(std::true_type{});
    return VALLZERO(acc);
}

// The high line of one level-0 row of a component: band row pHigh scaled by
// m into hbuf, then both lines extended (lbuf already holds the low line at
// EXT_FRONT). True when the high line is all 0.
static SYNTH_ATTR bool SYNTH_FN(Level0High)(const int16_t* pHigh, int nLow, int nHigh, int m, int16_t* lbuf,
                                            int16_t* hbuf) {
    const bool zero = SYNTH_FN(ScaleCopyZero)(pHigh, nHigh, m, hbuf + EXT_FRONT);
    ExtendLine(nLow, nHigh, lbuf, hbuf);
    return zero;
}

// The row synthesis of lines made by Level0High.
static SYNTH_ATTR void SYNTH_FN(Level0Synth)(const int16_t* lbuf, const int16_t* hbuf, int nLow, int nHigh,
                                             bool bZero, bool bOddOnly, int16_t* out) {
    if (bZero)
        SYNTH_FN(RowLowExt)(lbuf + EXT_FRONT, nLow, nHigh, bOddOnly, out);
    else if (bOddOnly)
        SYNTH_FN(RowOddExt)(lbuf + EXT_FRONT, hbuf + EXT_FRONT, nHigh, out);
    else
        SYNTH_FN(RowExt)(lbuf + EXT_FRONT, hbuf + EXT_FRONT, nLow, nHigh, out);
}

static SYNTH_ATTR void SYNTH_FN(Pack)(const int16_t* pY, const int16_t* pCb, const int16_t* pCr, int nWords,
                                      uint32_t* pOut) {
    int k = 0;
    for (; k + VLANES <= nWords; k += VLANES) VPACK(pY + 2 * k, pCb + k, pCr + k, pOut + k);
    if (k < nWords && nWords >= VLANES) {
        // One more vector overlapping the last: the same words again.
        k = nWords - VLANES;
        VPACK(pY + 2 * k, pCb + k, pCr + k, pOut + k);
        k = nWords;
    }
    for (; k < nWords; ++k) pOut[k] = PackWord(pY[2 * k], pCb[k], pCr[k], pY[2 * k + 1]);
}

#undef SYNTH_FN
#undef SYNTH_CAT
#undef SYNTH_CAT2

// The instantiation's parameters end with it, so the next one can set them anew.
#undef SYNTH_SUFFIX
#undef SYNTH_ATTR
#undef VEC
#undef VLANES
#undef VLOAD
#undef VSTORE
#undef VADD
#undef VSUB
#undef VMULHI
#undef VMULLO
#undef VOR
#undef VALLZERO
#undef VSHL2
#undef VSET1
#undef VINTERLEAVE
#undef VPACK
#undef SYNTH_SHORT_ROW
#undef VLOADA
#undef VPREV1
#undef VPREV2
#undef VNEXT1
#undef VNEXT2
#undef VSTORE_FIRST
#undef SYNTH_TWO_STRIPS
