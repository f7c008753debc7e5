#pragma once
// Inside the Windows edge, visible to its tests.

namespace DKUtil::Config::detail
{
	// Whether a failed attribute query says that nothing is at the path.
	bool means_absent(unsigned long error);
}
