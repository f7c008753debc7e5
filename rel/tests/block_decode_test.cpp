// The record decoder reads the file in blocks; the plain byte-by-byte decoder is its oracle. Both
// run over generated and damaged files, through a string, a file and a stream that cannot seek,
// and must agree in everything a caller can see: the answer or the report, every table entry,
// and where the stream stands, with what is left in it.

#include "REL/database.h"
#include "REL/stream_reader.h"
#ifdef _WIN32
#include "REL/library_file.h"
#include "REL/table.h"
#endif

#include "decode_oracle.h"
#include "diag/report_capture.h"
#include "writer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

using namespace std::string_literals;

namespace
{
	using REL::database::header_t;
	using REL::database::mapping_t;
	namespace al = standin::addrlib;

	// Hands its bytes out in chunks of an odd size and has no seek, like a pipe.
	class OneWayBuffer : public std::streambuf
	{
	public:
		explicit OneWayBuffer(std::string bytes) : _bytes(std::move(bytes)) { setg(nullptr, nullptr, nullptr); }

	protected:
		int_type underflow() override
		{
			if (_given == _bytes.size())
				return traits_type::eof();
			const auto chunk = std::min<std::size_t>(4093, _bytes.size() - _given);
			char* start = _bytes.data() + _given;
			setg(start, start, start + chunk);
			_given += chunk;
			return traits_type::to_int_type(*start);
		}

	private:
		std::string _bytes;
		std::size_t _given = 0;
	};

	enum class Through
	{
		string,
		file,
		one_way
	};

	struct Outcome
	{
		std::string answer;
		std::string table;  // its bytes
		std::streamoff position;
		std::string rest;
		bool operator==(const Outcome&) const = default;
	};

	using REL::database::reader;
	using Decoder = bool (*)(reader&, const header_t&, std::span<mapping_t>, std::string_view);
	bool block_decoder(reader& in, const header_t& header, std::span<mapping_t> table, std::string_view name)
	{
		return REL::database::unpack_records(in, header, table, name);
	}
	bool byte_decoder(reader& in, const header_t& header, std::span<mapping_t> table, std::string_view name)
	{
		return oracle::unpack_records(in, header, table, name);
	}

	// `size`: the whole input's, so that where the reader stands follows from what is left.
	Outcome outcome_of(reader& in, std::size_t size, Decoder decode)
	{
		Outcome out;
		header_t header;
		header.read(in);
		// Every entry starts as a pattern, so that what a failure leaves unwritten shows too.
		std::vector<mapping_t> table(header.address_count, mapping_t{ 0xA5A5A5A5A5A5A5A5, 0x5A5A5A5A5A5A5A5A });
		try {
			out.answer = decode(in, header, table, "versionlib-1-10-32-0.bin") ? "ascending" : "unordered";
		} catch (const diag::FatalReport& report) {
			out.answer = "report: " + report.message;
		} catch (const REL::database::short_read& failure) {
			out.answer = "failure: "s + failure.what();
		}
		out.table.assign(reinterpret_cast<const char*>(table.data()), table.size() * sizeof(mapping_t));
		std::uint8_t chunk[4096];
		while (const auto got = in.read(chunk, sizeof chunk))
			out.rest.append(reinterpret_cast<const char*>(chunk), got);
		out.position = static_cast<std::streamoff>(size - out.rest.size());
		return out;
	}

	Outcome decode(const std::string& bytes, Decoder decoder, Through through)
	{
		switch (through) {
		case Through::string: {
			std::istringstream in(bytes);
			REL::database::stream_reader reader(in);
			return outcome_of(reader, bytes.size(), decoder);
		}
		case Through::file: {
			const auto path = std::filesystem::temp_directory_path() / "orvelline-block-decode.bin";
			al::write_file(path, bytes);
			Outcome out;
			{
#ifdef _WIN32
				// The loader's own file reader, whose reads and steps back the block leans on.
				REL::database::istream_t reader(path.wstring());
#else
				std::ifstream in(path, std::ios::binary);
				REL::database::stream_reader reader(in);
#endif
				out = outcome_of(reader, bytes.size(), decoder);
			}
			std::filesystem::remove(path);
			return out;
		}
		default: {
			OneWayBuffer buffer(bytes);
			std::istream in(&buffer);
			REL::database::stream_reader reader(in);
			return outcome_of(reader, bytes.size(), decoder);
		}
		}
	}

	struct Case
	{
		std::string name;
		std::string bytes;
	};

	void expect_agreement(const std::vector<Case>& cases, std::initializer_list<Through> throughs)
	{
		for (const auto& c : cases) {
			for (const auto through : throughs) {
				const auto want = decode(c.bytes, byte_decoder, through);
				const auto got = decode(c.bytes, block_decoder, through);
				EXPECT_EQ(got.answer, want.answer) << c.name << " through " << int(through);
				EXPECT_TRUE(got.table == want.table) << c.name << " through " << int(through);
				EXPECT_EQ(got.position, want.position) << c.name << " through " << int(through);
				EXPECT_TRUE(got.rest == want.rest) << c.name << " through " << int(through) << ": " << got.rest.size()
												   << " bytes left, " << want.rest.size() << " wanted";
			}
		}
	}

	std::string library(const std::vector<al::Entry>& entries, bool shuffled, std::uint32_t pointer_size = 8,
		std::optional<std::uint32_t> count = {}, const std::string& trailer = {})
	{
		al::Library lib;
		lib.entries = entries;
		lib.shuffled = shuffled;
		lib.pointer_size = pointer_size;
		auto bytes = al::library_bytes(lib);
		if (count) {
			al::Header h;
			h.pointer_size = pointer_size;
			h.address_count = static_cast<std::uint32_t>(entries.size());
			const auto size = al::header_bytes(h).size();
			h.address_count = *count;
			bytes.replace(0, size, al::header_bytes(h));
		}
		return bytes + trailer;
	}

	const std::size_t header_size = al::header_bytes({}).size();

	TEST(BlockDecode, GeneratedFilesAgreeWithTheByteByByteDecoder)
	{
		std::vector<Case> cases;
		for (const std::size_t count : { 0, 1, 5, 17, 1000, 150000 }) {
			const auto entries = al::filler_entries(count, count + 1);
			for (const bool shuffled : { false, true })
				cases.push_back({ fmt::format("{} records{}", count, shuffled ? ", shuffled" : ""),
					library(entries, shuffled, 8, {}, "trailing bytes after the last record") });
		}
		// An ID equal to the one before is out of order, so that the loader looks for repeats.
		cases.push_back({ "repeated IDs", library({ { 5, 8 }, { 5, 16 }, { 5, 8 }, { 6, 0 } }, false) });
		// The block holds no more than the records still to come surely need: here the last ones
		// take a byte each, and the bytes after them stay in the stream.
		al::Header h;
		h.address_count = 1050;
		std::string records;
		for (int i = 0; i < 50; ++i)
			records += al::record_bytes(0x00, i, 0x1000);
		cases.push_back(
			{ "one-byte records last", al::header_bytes(h) + records + std::string(1000, '\x11') + "trailing bytes" });
		expect_agreement(cases, { Through::string, Through::file, Through::one_way });
	}

	// Records of every type byte with random operands, an invalid ID code now and then.
	TEST(BlockDecode, RandomRecordsAgreeWithTheByteByByteDecoder)
	{
		std::mt19937_64 random(12);
		std::vector<Case> cases;
		for (int round = 0; round < 40; ++round) {
			const std::size_t count = round < 30 ? random() % 40 : 60000 + random() % 40000;
			const bool with_invalid = round % 3 == 0;
			const auto invalid_at = random() % (count + 1);
			std::string records;
			for (std::size_t i = 0; i < count; ++i) {
				auto type = static_cast<std::uint8_t>(random());
				if ((type & 0xF) > 7 && !(with_invalid && i == invalid_at))
					type &= 0xF7;
				records += al::record_bytes(type, random(), random());
			}
			al::Header h;
			h.pointer_size = round % 5 == 4 ? 0 : static_cast<std::uint32_t>(random() % 9);
			h.address_count = static_cast<std::uint32_t>(count + (round % 4 == 1 ? 3 : 0));
			cases.push_back({ fmt::format("round {}", round), al::header_bytes(h) + records + std::string(20, 'x') });
		}
		expect_agreement(cases, { Through::string, Through::one_way });
	}

	// One large file, cut and damaged around the edges of full blocks and at the end, and in
	// random places.
	TEST(BlockDecode, DamagedFilesAgreeWithTheByteByByteDecoder)
	{
		const auto entries = al::filler_entries(280000, 7);
		const auto whole = library(entries, false);
		std::vector<Case> cases;
		for (const std::size_t edge : { header_size, header_size + 256 * 1024, header_size + 512 * 1024, whole.size() })
			for (const int d : { -18, -17, -16, -9, -1, 0, 1, 9, 16, 17 }) {
				const auto place = std::clamp<std::size_t>(edge + d, header_size, whole.size() - 1);
				cases.push_back({ fmt::format("cut at {}", place), whole.substr(0, place) });
				auto bad_type = whole;
				bad_type[place] = '\x0B';
				cases.push_back({ fmt::format("byte 0B at {}", place), bad_type });
			}
		std::mt19937_64 random(5);
		for (int i = 0; i < 10; ++i) {
			const auto place = header_size + random() % (whole.size() - header_size);
			auto flipped = whole;
			flipped[place] ^= static_cast<char>(1 + random() % 255);
			cases.push_back({ fmt::format("flipped at {}", place), flipped });
		}
		cases.push_back({ "pointer size 0", library(entries, false, 0) });
		// Scaling divides rather than shifts by a pointer size that is no power of two.
		cases.push_back({ "pointer size 12", library(entries, false, 12) });
		// A scaled record without a pointer size is reported however far into the file it lies.
		al::Header unsized;
		unsized.pointer_size = 0;
		unsized.address_count = 300000;
		cases.push_back({ "a scaled record deep in a file of pointer size 0",
			al::header_bytes(unsized) + std::string(290000, '\x11') + al::record_bytes(0xA1, 0, 2)
				+ std::string(9999, '\x11') });
		cases.push_back({ "one record fewer counted", library(entries, false, 8, 279999) });
		cases.push_back({ "one record more counted", library(entries, false, 8, 280001) });
		cases.push_back({ "a block's worth counted", library(entries, false, 8, 256 * 1024) });
		expect_agreement(cases, { Through::string });
		// A few through the file and the stream without a seek, where giving bytes back differs.
		std::vector<Case> some;
		for (std::size_t i = 0; i < cases.size(); i += 13)
			some.push_back(cases[i]);
		expect_agreement(some, { Through::file, Through::one_way });
	}
}
