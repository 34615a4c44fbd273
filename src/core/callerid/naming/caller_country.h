// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The country whose area-code table names a caller's origin.
enum class CallerCountry { Deutschland, Oesterreich, Andere };
