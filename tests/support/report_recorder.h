#pragma once
// The captured reports under the names the block-decoder test still spells; everything else
// includes diag/report_capture.h.

#include "diag/report_capture.h"

namespace diag::seam
{
	using diag::FatalReport;
}
