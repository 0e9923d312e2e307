#pragma once
// The decoder's failure lines on stderr and stdout. They are on by default;
// tools and fuzzing may turn them off.
void WaveletSetDiagnostics(bool bEnabled);
bool WaveletDiagnosticsEnabled();
