// Picture files for tests that recover them: their length is exactly what
// their header says, and their pixels are random, so that every copy is told
// apart by its bytes.
#pragma once

#include <string>

// A 24-bit BMP of random pixels made from `seed`.
std::string RandomBmp(int width, int height, unsigned seed);
