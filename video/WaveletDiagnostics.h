#pragma once
// The decoder's failure lines on stderr and stdout. They are on by default;
// tools and fuzzing may turn them off.
void WaveletSetDiagnostics(bool bEnabled);
bool WaveletDiagnosticsEnabled();

// For tests and fuzzing: DecodeField uses at most this vector level (0 none,
// 1 SSE2, 2 AVX2; never more than the processor has). -1 restores the best.
void WaveletForceSimdLevel(int nLevel);
