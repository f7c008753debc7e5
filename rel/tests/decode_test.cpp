// Header and record decoding from a stream, with the reports recording instead of ending the
// process.

#include "REL/database.h"
#include "addrlib_messages.h"
#include "diag/report_capture.h"
#include "game_versions.h"
#include "writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

using namespace std::string_literals;

namespace
{
	using REL::database::header_t;
	using REL::database::mapping_t;
	namespace al = standin::addrlib;

	// The bytes as they lie in memory, which on a little-endian machine is the order an eight-byte
	// operand has in the file.
	std::string u64(std::uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

	// Fills in the header by hand, so the stream begins with the first record. Whether the records
	// were ascending is not returned; a report or short_read passes through to the caller.
	std::vector<mapping_t> unpack(const std::string& records, std::uint32_t count, std::uint32_t pointer_size = 8)
	{
		header_t header;
		header.pointer_size = pointer_size;
		header.address_count = count;
		std::vector<mapping_t> table(count);
		std::istringstream in(records);
		REL::database::unpack_records(in, header, table, "C:\\game\\versionlib-1-10-32-0.bin");
		return table;
	}

	// Gives the message of the report that run ends in, or "(no report)". Other exceptions, such
	// as short_read, are not caught here.
	std::string fatal_of(const std::function<void()>& run)
	{
		try {
			run();
		} catch (const diag::FatalReport& report) {
			return report.message;
		}
		return "(no report)";
	}

	TEST(Decode, RecordTable)
	{
		struct Row
		{
			const char* name;
			std::uint64_t prev_id, prev_offset;
			// The type byte comes first: its low four bits choose how the ID is coded, the next
			// three how the offset is, and the top bit whether the offset is scaled by the pointer
			// size.
			std::string record;
			std::uint64_t id, offset;
		};
		// Two of the rows worked through with pointer size 8: C2 takes 0x10 / 8 = 2, adds 0x100
		// and multiplies 0x102 back to 0x810. 91 divides 0xFFFFFFFFFFFFFFF8 to 0x1FFFFFFFFFFFFFFF,
		// adds 1 and multiplies to 2^64, which wraps to 0.
		const Row rows[] = {
			{ "00 absolute", 0, 0, "\x00"s + u64(1) + u64(0x1000), 1, 0x1000 },
			{ "21 id+1, offset+u8", 1, 0x1000, "\x21\x10"s, 2, 0x1010 },
			{ "11 id+1, offset+1", 2, 0x1010, "\x11"s, 3, 0x1011 },
			{ "A1 scaled offset+u8", 3, 0x1010, "\xA1\x02"s, 4, 0x1020 },
			{ "A1 scaled drops the remainder", 3, 0x1013, "\xA1\x02"s, 4, 0x1020 },
			{ "33 id-u8, offset-u8", 10, 0x20, "\x33\x05\x01"s, 5, 0x1F },
			{ "76 id u16, offset u32", 99, 0x4444, "\x76\x34\x12\x78\x56\x34\x12"s, 0x1234, 0x12345678 },
			{ "54 id+u16, offset-u16", 0x10, 0x20000, "\x54\x00\x01\x00\x10"s, 0x110, 0x1F000 },
			{ "47 id u32, offset+u16", 5, 0x100, "\x47\x01\x00\x00\x80\x00\x02"s, 0x80000001, 0x300 },
			{ "65 id-u16, offset u16", 0x1000, 7, "\x65\x00\x01\xCD\xAB"s, 0xF00, 0xABCD },
			{ "06 id u16, offset u64", 1, 1, "\x06\x02\x00"s + u64(0xFFFFFFFF00000000), 2, 0xFFFFFFFF00000000 },
			{ "C2 scaled offset+u16", 1, 0x10, "\xC2\x01\x00\x01"s, 2, 0x810 },
			{ "13 id wraps below 0", 2, 0x10, "\x13\x05"s, 0xFFFFFFFFFFFFFFFD, 0x11 },
			{ "91 scaled offset+1 wraps above 2^64", 1, 0xFFFFFFFFFFFFFFF8, "\x91"s, 2, 0 },
		};
		for (const auto& row : rows) {
			// A leading record of type 00 sets the previous ID and offset outright, so the record
			// under test is the second entry. The s suffix matters: without it the zero byte would
			// end the string and be lost.
			const auto table = unpack("\x00"s + u64(row.prev_id) + u64(row.prev_offset) + row.record, 2);
			EXPECT_EQ(table[1].id, row.id) << row.name;
			EXPECT_EQ(table[1].offset, row.offset) << row.name;
		}
	}

	TEST(Decode, IdEncodingAbove7IsUnhandledAndStopsReading)
	{
		// F9 has the scaled bit and a valid offset code as well, so the ID code must be refused
		// whatever the upper bits say.
		for (const char type : { '\x08', '\x0F', '\xF9' }) {
			std::istringstream in("\x11"s + type + "\x11");
			header_t header;
			header.pointer_size = 8;
			std::vector<mapping_t> table(3);
			EXPECT_EQ(fatal_of([&] { REL::database::unpack_records(in, header, table, "x"); }), "unhandled type")
				<< int(static_cast<unsigned char>(type));
			// One good record and the bad type byte make two bytes. A decoder that reads ahead has
			// to give the third back before it reports.
			EXPECT_EQ(in.tellg(), 2) << "read past the bad type byte";
		}
	}

	TEST(Decode, ScaledRecordWithoutPointerSizeNamesTheFile)
	{
		// The first record is unscaled and decodes; the report comes from the second, whose type
		// A1 has the scaled bit.
		EXPECT_EQ(fatal_of([] { unpack("\x11\xA1\x02"s, 2, 0); }),
			e2e::pointer_size_message("C:\\game\\versionlib-1-10-32-0.bin"));
		// Unscaled records need no pointer size.
		const auto table = unpack("\x11\x21\x02"s, 2, 0);
		// The first record adds 1 to an offset of 0 and the second adds its operand 2.
		EXPECT_EQ(table[1].offset, 3u);
	}

	TEST(Decode, ShortRecordsThrowTheStreamFailure)
	{
		// In turn: no bytes at all, an absolute record without its offset, a four-byte offset cut
		// after two bytes, and a whole record followed by one that lacks its operand.
		for (const auto& bytes : { ""s, "\x00"s + u64(1), "\x76\x34\x12\x78\x56"s, "\x11\x21"s }) {
			EXPECT_THROW(unpack(bytes, 2), REL::database::short_read) << bytes.size() << " bytes";
		}
	}

	// What the loader does after decoding: a file not strictly in order is sorted and searched
	// for an ID it holds twice, which would let a lookup answer with the wrong offset.
	TEST(Decode, OrderAndRepeatedIds)
	{
		struct Row
		{
			const char* name;
			std::vector<al::Entry> entries;
			// What unpack_records is to return; it is false for a repeat as well, since each ID
			// has to be greater than the one before.
			bool in_order;
			std::string report;  // empty: the table ends sorted
		};
		const std::string path = "C:\\game\\versionlib-1-10-32-0.bin";
		const auto twice = [&](std::uint64_t id) { return e2e::duplicate_message(id, path); };
		// The repeats cover neighbours, IDs that meet only after sorting, and two equal entries,
		// which are reported although both give the same offset.
		const Row rows[] = {
			{ .name = "ascending", .entries = { { 1, 8 }, { 2, 16 }, { 900, 0 } }, .in_order = true, .report = "" },
			{ .name = "out of order", .entries = { { 900, 0 }, { 1, 8 }, { 2, 16 } }, .in_order = false, .report = "" },
			{ .name = "repeat in a row",
				.entries = { { 1, 8 }, { 2, 16 }, { 2, 0x1016 }, { 3, 0 } },
				.in_order = false,
				.report = twice(2) },
			{ .name = "repeat far apart",
				.entries = { { 7, 8 }, { 2, 16 }, { 9, 0 }, { 7, 0x1008 } },
				.in_order = false,
				.report = twice(7) },
			{ .name = "same entry twice, first and last",
				.entries = { { 5, 8 }, { 1, 8 }, { 5, 8 } },
				.in_order = false,
				.report = twice(5) },
		};
		for (const auto& row : rows) {
			header_t header;
			header.pointer_size = 8;
			header.address_count = static_cast<std::uint32_t>(row.entries.size());
			std::vector<mapping_t> table(row.entries.size());
			const auto records = al::encode_records(row.entries);
			std::istringstream in(records);
			const bool in_order = REL::database::unpack_records(in, header, table, path);
			EXPECT_EQ(in_order, row.in_order) << row.name;
			// fill_table decodes from the start again, so it needs a fresh stream: the first one
			// has been read to its end. It writes over the table that unpack_records has just
			// filled.
			const auto report = fatal_of([&] {
				std::istringstream again(records);
				REL::database::fill_table(again, header, table, path);
			});
			EXPECT_EQ(report, row.report.empty() ? "(no report)" : row.report) << row.name;
			if (row.report.empty()) {
				EXPECT_TRUE(std::is_sorted(table.begin(), table.end(), [](const mapping_t& a, const mapping_t& b) {
					return a.id < b.id;
				})) << row.name;
			}
		}
	}

	// Another game process takes the table as whole once its last entry is set: every fill ends
	// with the table in order, and one that stops on a report or a short file leaves it unset.
	TEST(FillTable, TheLastEntryIsSetOnlyOnceTheTableIsWholeAndInOrder)
	{
		struct Row
		{
			const char* name;
			std::vector<al::Entry> entries;
			std::string report;  // empty: the table ends sorted
			bool cut;            // the file ends one byte into the last record's operands
		};
		const std::string path = "C:\\game\\versionlib-1-10-32-0.bin";
		// Where the last record's ID falls in the order decides what the last entry becomes. With
		// IDs 5, 9, 1 the record read last is 1, but the finished table has to end with 9.
		const Row rows[] = {
			{ .name = "ascending", .entries = { { 1, 8 }, { 2, 16 }, { 900, 0 } }, .report = "", .cut = false },
			{ .name = "one entry", .entries = { { 4, 0x40 } }, .report = "", .cut = false },
			{ .name = "the last record the smallest",
				.entries = { { 5, 8 }, { 9, 16 }, { 1, 24 } },
				.report = "",
				.cut = false },
			{ .name = "the last record in the middle",
				.entries = { { 9, 8 }, { 1, 16 }, { 5, 24 } },
				.report = "",
				.cut = false },
			{ .name = "out of order, the last record the greatest",
				.entries = { { 9, 8 }, { 1, 16 }, { 50, 24 } },
				.report = "",
				.cut = false },
			{ .name = "the greatest ID twice, once last",
				.entries = { { 9, 8 }, { 1, 16 }, { 9, 24 } },
				.report = e2e::duplicate_message(9, path),
				.cut = false },
			{ .name = "a smaller ID twice",
				.entries = { { 9, 8 }, { 1, 16 }, { 1, 24 }, { 3, 0 } },
				.report = e2e::duplicate_message(1, path),
				.cut = false },
			{ .name = "cut in the last record",
				.entries = { { 9, 8 }, { 1, 16 }, { 0x12345, 0 } },
				.report = "",
				.cut = true },
		};
		for (const auto& row : rows) {
			header_t header;
			header.pointer_size = 8;
			header.address_count = static_cast<std::uint32_t>(row.entries.size());
			auto records = al::encode_records(row.entries);
			if (row.cut)
				records.resize(records.size() - 1);
			std::istringstream in(records);
			// With this mask the stream throws its own failure when it runs out; what fill_table
			// lets out must still be short_read.
			in.exceptions(std::ios::eofbit | std::ios::failbit | std::ios::badbit);
			// A new table for each row, starting as zeros, so that a last entry of zeros after a
			// failure means it was not set.
			std::vector<mapping_t> table(row.entries.size());
			std::string outcome = "(no report)";
			try {
				REL::database::fill_table(in, header, table, path);
			} catch (const diag::FatalReport& report) {
				outcome = report.message;
			} catch (const REL::database::short_read&) {
				outcome = "short";
			}
			// The cut row has an empty report too, so it has to be told apart first.
			const std::string want = row.cut ? "short" : row.report.empty() ? "(no report)" : row.report;
			EXPECT_EQ(outcome, want) << row.name;
			// After a failure the last entry alone is checked; the ones before it may hold
			// whatever was decoded by then.
			if (outcome != "(no report)") {
				EXPECT_EQ(table.back().id, 0u) << row.name;
				EXPECT_EQ(table.back().offset, 0u) << row.name;
				continue;
			}
			auto sorted = row.entries;
			std::sort(sorted.begin(), sorted.end(), [](const al::Entry& a, const al::Entry& b) { return a.id < b.id; });
			// Stops the test on a size mismatch, since the loop below indexes both by the same i.
			ASSERT_EQ(table.size(), sorted.size()) << row.name;
			for (std::size_t i = 0; i < sorted.size(); ++i) {
				EXPECT_EQ(table[i].id, sorted[i].id) << row.name << ", entry " << i;
				EXPECT_EQ(table[i].offset, sorted[i].offset) << row.name << ", entry " << i;
			}
		}
	}

	header_t read_header(const std::string& bytes)
	{
		std::istringstream in(bytes);
		in.exceptions(std::ios::eofbit | std::ios::failbit | std::ios::badbit);
		header_t header;
		header.read(in);
		// The header must be used up to its last byte and no further, because the records follow
		// directly. An unsupported format throws out of read before this line.
		EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(bytes.size()));
		return header;
	}

	TEST(Header, NamesOfEveryLengthKeepAtMost19BytesAndTheFieldsAfterThem)
	{
		// The lengths lie on both sides of the 19 bytes that are kept. A longer name has to be
		// skipped to its end, or the fields after it would be read from the middle of the name.
		for (const std::size_t length : { 0, 1, 19, 20, 21, 40, 5000 }) {
			al::Header h;
			h.name.clear();
			// The letters run on instead of repeating one, so a name kept from the wrong place
			// would show.
			for (std::size_t i = 0; i < length; ++i)
				h.name += static_cast<char>('a' + i % 26);
			h.pointer_size = 4;
			// Above 2^31, so that a count passing through a signed type would show.
			h.address_count = 0xFEDCBA98;
			h.version[0] = 0x70001;  // only the low 16 bits count
			const auto header = read_header(al::header_bytes(h));
			EXPECT_EQ(std::string(header.name), h.name.substr(0, 19)) << length;
			// The terminator follows the name directly, at index 19 for names of 19 bytes or more.
			EXPECT_EQ(header.name[std::min<std::size_t>(length, 19)], '\0') << length;
			EXPECT_EQ(header.pointer_size, 4u) << length;
			EXPECT_EQ(header.address_count, 0xFEDCBA98u) << length;
			EXPECT_EQ(header.version, e2e::game_versions::target) << length;
		}
	}

	TEST(Header, ANameLengthNear4GiBRunsIntoTheEndOfTheFile)
	{
		al::Header h;
		// The length promises far more bytes than the stream holds, so skipping the name has to
		// notice the end instead of reading on.
		h.name_length = 0xFFFFFFFF;
		std::istringstream in(al::header_bytes(h));
		in.exceptions(std::ios::eofbit | std::ios::failbit | std::ios::badbit);
		header_t header;
		EXPECT_THROW(header.read(in), REL::database::short_read);
	}

	TEST(Header, ShortHeadersThrowTheStreamFailure)
	{
		const auto whole = al::header_bytes({});
		// Cuts the header at each length from nothing to one byte short, so the end falls inside
		// and between its fields.
		for (std::size_t size = 0; size < whole.size(); ++size) {
			std::istringstream in(whole.substr(0, size));
			in.exceptions(std::ios::eofbit | std::ios::failbit | std::ios::badbit);
			header_t header;
			EXPECT_THROW(header.read(in), REL::database::short_read) << size << " bytes";
		}
	}

	TEST(Header, FormatOtherThan2IsUnsupported)
	{
		// -1 is there for the message, which must show the format as the unsigned 4294967295.
		for (const std::int32_t format : { 1, 3, -1 }) {
			al::Header h;
			h.format = format;
			EXPECT_EQ(fatal_of([&] { read_header(al::header_bytes(h)); }),
				e2e::format_message(static_cast<std::uint32_t>(format)));
		}
	}

	// The stand-in files are only as good as the writer: its records must decode back, and
	// between the ascending and the shuffled file use every ID and offset code, scaled or not.
	TEST(Writer, RecordsDecodeBackUsingEveryCode)
	{
		// Shared by both passes, because the count at the end is of codes used by the two files
		// together.
		std::set<int> types;
		for (const bool shuffled : { false, true }) {
			al::Library library;
			library.entries = al::filler_entries(20000);
			library.entries.push_back({ 0x1'0000'0000'0000, 0x7'0000'0001 });  // odd, so too wide even scaled
			library.shuffled = shuffled;
			const auto bytes = al::library_bytes(library);
			std::istringstream in(bytes);
			in.exceptions(std::ios::eofbit | std::ios::failbit | std::ios::badbit);
			header_t header;
			header.read(in);
			std::vector<mapping_t> table(header.address_count);
			REL::database::unpack_records(in, header, table, "x");
			// Compared without regard to order, since one file is shuffled; a multiset also
			// notices an entry that is lost or decoded twice.
			std::multiset<std::pair<std::uint64_t, std::uint64_t>> got, want;
			for (const auto& e : table)
				got.insert({ e.id, e.offset });
			for (const auto& e : library.entries)
				want.insert({ e.id, e.offset });
			EXPECT_EQ(got, want) << shuffled;
			EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(bytes.size())) << shuffled;

			// Walk the records again for their type bytes.
			std::size_t at = al::header_bytes({}).size();
			for (std::size_t i = 0; i < table.size(); ++i) {
				const auto type = static_cast<unsigned char>(bytes[at]);
				types.insert(type & 0xF);
				// The added 0x10 keeps offset codes apart from ID codes in the one set, and the
				// next line uses 0x100 and 0x200 for scaled and unscaled.
				types.insert(0x10 | ((type >> 4) & 7));
				types.insert(type & 0x80 ? 0x100 : 0x200);
				// Operand bytes for a code, the same for IDs and offsets; it has to agree with the
				// decoder, or the walk would take operands for type bytes.
				const auto width = [](unsigned code) {
					return code == 0 ? 8 : code == 1 ? 0 : code <= 3 ? 1 : code <= 6 ? 2 : 4;
				};
				// A record of type 76 is 1 + 2 + 4 = 7 bytes long.
				at += 1 + width(type & 0xF) + width((type >> 4) & 7);
			}
		}
		// Eight ID codes, eight offset codes and the two marks for scaled and unscaled.
		EXPECT_EQ(types.size(), 18u);
	}
}
