#pragma once
// The process's descriptor limit. Servers size their connection caps by it
// so that they never run out of descriptors before they refuse a peer.

// Raises the soft limit to the hard one (once per process); returns the soft
// limit now in force.
int RaiseDescriptorLimit();
// The soft limit now in force.
int DescriptorLimit();
