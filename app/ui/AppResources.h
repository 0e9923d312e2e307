#pragma once
// The pictures built into the program (splash, icon).
void InitAppResources();
