// ParseMaskList: splits a ';'-separated mask list and has the host prepare
// each mask into its slot of the MaskTable.
#pragma once

#include <cstddef>

#include "plugin/host/host_interface.h"

// Bytes of one prepared mask in the MaskTable.
constexpr std::size_t MaskTableSlotSize = MAX_PATH;

// Stores in *maskTable a table from the process heap with one slot per mask,
// 1 + the number of ';' (an empty item, also behind a trailing ';', is an
// empty mask), each prepared by HostServices::CompileMask from the mask in
// archive form. Returns the mask count, or 0 when the table cannot be
// allocated (*maskTable is then null).
int ParseMaskList(char** maskTable, const char* masks, HostServices* host);
