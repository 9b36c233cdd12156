#pragma once
// Code page 932 mapping data for the character converter; the values live in JisTables.cpp,
// which tools/gen_jis_tables.py generates.

#include <cstdint>

namespace zt_text_internal {

constexpr int JIS_ROWS = 94;
constexpr int JIS_CELLS = 94;
constexpr int JIS_IBM_FIRST_LEAD = 0xFA;
constexpr int JIS_IBM_LEADS = 3;
constexpr int JIS_IBM_FIRST_TRAIL = 0x40;
constexpr int JIS_IBM_TRAILS = 189;

// Unicode value of JIS row r, cell c (both 1-based) as code page 932 maps it, at
// [(r - 1) * JIS_CELLS + c - 1]; 0 where code page 932 maps nothing.
extern const uint16_t CP932_JIS_CELLS[JIS_ROWS * JIS_CELLS];
// Unicode value of the IBM extension cell (lead 0xFA ... 0xFC, trail 0x40 ... 0xFC), at
// [(lead - 0xFA) * JIS_IBM_TRAILS + trail - 0x40]; 0 where code page 932 maps nothing.
extern const uint16_t CP932_IBM_CELLS[JIS_IBM_LEADS * JIS_IBM_TRAILS];

} // namespace zt_text_internal
