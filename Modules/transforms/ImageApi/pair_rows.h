// Row kernels of the interleaved chroma planes (NV12: U,V pairs; NV21: V,U
// pairs) and the table the plane loops call through. A pair is two bytes, and
// every count below is a count of pairs. Not installed, not exported.
//
// Each kernel has a byte twin (_c) of the same signature beside its vector
// forms; a vector form handles whole steps only and the plane loop finishes
// the row with the twin (row_any.h).
#ifndef VFRAME_IMAGEAPI_PAIR_ROWS_H
#define VFRAME_IMAGEAPI_PAIR_ROWS_H

#include <cstddef>
#include <cstdint>

#include "cpu_path.h"

namespace vframe_internal {

// Splits n pairs: a[x] = pairs[2x], b[x] = pairs[2x + 1]. No overlap.
using SplitPairsFn = void (*)(const std::uint8_t* pairs, std::uint8_t* a, std::uint8_t* b, int n);
constexpr int kSplitPairsStep = 32;

// Interleaves n pairs: pairs[2x] = a[x], pairs[2x + 1] = b[x]. No overlap.
using MergePairsFn = void (*)(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* pairs,
                              int n);
constexpr int kMergePairsStep = 32;

// Exchanges the two bytes of each of n pairs: dst[2x] = src[2x + 1],
// dst[2x + 1] = src[2x]. src and dst are the same row or do not overlap.
using SwapPairsFn = void (*)(const std::uint8_t* src, std::uint8_t* dst, int n);
constexpr int kSwapPairsStep = 16;

// Half turn of a row of pairs: pair x of dst is pair n - 1 - x of src, each
// pair's bytes kept in order. No overlap.
using ReversePairsFn = void (*)(const std::uint8_t* src, std::uint8_t* dst, int n);
constexpr int kReversePairsStep = 16;

// Exchanges pair c and pair n - 1 - c of a row of n pairs for c < outer
// (2 * outer <= n), in place. Vector forms: outer a multiple of
// kMirrorPairsStep; the byte twin finishes the middle.
using MirrorPairsFn = void (*)(std::uint8_t* row, int n, int outer);
constexpr int kMirrorPairsStep = 8;

// Transpose of a rows x cols rectangle of pairs: output row k, pair j takes
// input row j, pair k. Input row j starts at src + j * src_step, output row k
// at dst + k * dst_step (steps in bytes, possibly negative). Vector forms:
// rows a multiple of kTransposePairsRows, cols of kTransposePairsCols.
using TransposePairsFn = void (*)(const std::uint8_t* src, std::ptrdiff_t src_step,
                                  std::uint8_t* dst, std::ptrdiff_t dst_step, int rows, int cols);
constexpr int kTransposePairsRows = 8;
constexpr int kTransposePairsCols = 8;

struct PairRows {
    SplitPairsFn split;
    MergePairsFn merge;
    SwapPairsFn swap;
    ReversePairsFn reverse;
    MirrorPairsFn mirror;
    TransposePairsFn transpose;
};

// The kernels of a path: the best form at or below it (the byte path takes
// the byte twins).
PairRows pair_rows(CpuPath path);

void split_pairs_c(const std::uint8_t* pairs, std::uint8_t* a, std::uint8_t* b, int n);
void split_pairs_sse2(const std::uint8_t* pairs, std::uint8_t* a, std::uint8_t* b, int n);
void split_pairs_avx2(const std::uint8_t* pairs, std::uint8_t* a, std::uint8_t* b, int n);

void merge_pairs_c(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* pairs, int n);
void merge_pairs_sse2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* pairs, int n);
void merge_pairs_avx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* pairs, int n);

void swap_pairs_c(const std::uint8_t* src, std::uint8_t* dst, int n);
void swap_pairs_sse2(const std::uint8_t* src, std::uint8_t* dst, int n);
void swap_pairs_avx2(const std::uint8_t* src, std::uint8_t* dst, int n);

void reverse_pairs_c(const std::uint8_t* src, std::uint8_t* dst, int n);
void reverse_pairs_sse2(const std::uint8_t* src, std::uint8_t* dst, int n);
void reverse_pairs_ssse3(const std::uint8_t* src, std::uint8_t* dst, int n);
void reverse_pairs_avx2(const std::uint8_t* src, std::uint8_t* dst, int n);

void mirror_pairs_c(std::uint8_t* row, int n, int outer);
void mirror_pairs_sse2(std::uint8_t* row, int n, int outer);
void mirror_pairs_ssse3(std::uint8_t* row, int n, int outer);
void mirror_pairs_avx2(std::uint8_t* row, int n, int outer);

void transpose_pairs_c(const std::uint8_t* src, std::ptrdiff_t src_step, std::uint8_t* dst,
                       std::ptrdiff_t dst_step, int rows, int cols);
void transpose_pairs_sse2(const std::uint8_t* src, std::ptrdiff_t src_step, std::uint8_t* dst,
                          std::ptrdiff_t dst_step, int rows, int cols);
void transpose_pairs_avx2(const std::uint8_t* src, std::ptrdiff_t src_step, std::uint8_t* dst,
                          std::ptrdiff_t dst_step, int rows, int cols);

}  // namespace vframe_internal

#endif  // VFRAME_IMAGEAPI_PAIR_ROWS_H
