// Feeds bytes to the address library's header and record decoding, as the plug-in reads a file.
// Reports are expected answers to bad input: the seam turns report_fatal into an exception.

#include "REL/database.h"
#include "report_recorder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace
{
	// The plug-in maps the whole table from the paging file; here it comes from the fuzzer's own
	// memory, so a count of four billion must not become a 64 GiB vector.
	constexpr std::uint32_t max_records = 1u << 16;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
	in.exceptions(std::ios::eofbit | std::ios::failbit | std::ios::badbit);
	try {
		REL::database::header_t header;
		header.read(in);
		std::vector<REL::database::mapping_t> table(std::min(header.address_count, max_records));
		REL::database::unpack_records(in, header, table, "fuzz.bin");
	} catch (const diag::seam::FatalReport&) {
	} catch (const std::ios_base::failure&) {
		// A short file: the plug-in reports it as the locate message.
	}
	return 0;
}
