// Feeds bytes to the address library's header and record decoding, as the plug-in reads a file,
// and checks the block decoder against the byte-by-byte one: the same answer or report, the
// same entries, the stream left at the same place. Then the filling of a shared table, against
// the byte-by-byte entries sorted: the same table, or a report for a repeated ID, and the last
// entry, which another game process waits for, untouched by every fill that ends in a report.
// Reports are expected answers to bad input: captured, report_fatal becomes an exception.

#include "REL/database.h"
#include "decode_oracle.h"
#include "diag/report_capture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
	struct Outcome
	{
		std::string answer;
		std::vector<REL::database::mapping_t> table;
		std::streamoff position = 0;
	};

	template <class Decode> Outcome run(const std::string& bytes, Decode decode)
	{
		std::istringstream in(bytes);
		in.exceptions(std::ios::eofbit | std::ios::failbit | std::ios::badbit);
		Outcome out;
		try {
			REL::database::header_t header;
			header.read(in);
			// Every record takes a byte at the least, so the decoding runs out of input before it
			// gets past this many entries: a bigger table would only be filled with the pattern
			// and compared, for every input, whatever its count says.
			const auto left = bytes.size() - static_cast<std::size_t>(in.tellg());
			out.table.assign(std::min<std::uint64_t>(header.address_count, left + 1), { 0xA5A5A5A5A5A5A5A5, 0 });
			out.answer = decode(in, header, out.table) ? "ascending" : "unordered";
		} catch (const diag::FatalReport& report) {
			out.answer = report.message;
		} catch (const REL::database::short_read&) {
			// A short file: the plug-in reports it as the locate message.
			out.answer = "short";
		}
		out.position = in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
		return out;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::string bytes(reinterpret_cast<const char*>(data), size);
	const auto got = run(bytes, [](auto& in, auto& header, auto& table) {
		return REL::database::unpack_records(in, header, table, "fuzz.bin");
	});
	const auto want = run(bytes,
		[](auto& in, auto& header, auto& table) { return oracle::unpack_records(in, header, table, "fuzz.bin"); });
	const auto same = [](const auto& a, const auto& b) { return a.id == b.id && a.offset == b.offset; };
	if (got.answer != want.answer || got.position != want.position
		|| !std::equal(got.table.begin(), got.table.end(), want.table.begin(), want.table.end(), same))
		std::abort();

	const auto filled = run(bytes, [](auto& in, auto& header, auto& table) {
		REL::database::fill_table(in, header, table, "fuzz.bin");
		return true;
	});
	const bool decoded = want.answer == "ascending" || want.answer == "unordered";
	auto sorted = want.table;
	std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
	const bool repeated = std::adjacent_find(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
		return a.id == b.id;
	}) != sorted.end();
	if (!decoded || repeated) {
		const bool reported_alike
			= decoded ? filled.answer.starts_with("Address library file is damaged") : filled.answer == want.answer;
		const bool last_untouched = filled.table.empty() || filled.table.back().id == 0xA5A5A5A5A5A5A5A5;
		if (!reported_alike || !last_untouched)
			std::abort();
	} else if (!std::equal(filled.table.begin(), filled.table.end(), sorted.begin(), sorted.end(), same)) {
		std::abort();
	}
	return 0;
}
