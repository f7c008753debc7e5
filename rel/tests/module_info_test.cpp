// The module information that decides without Windows: version text and packing, and the
// segments of PE images crafted in memory.

#include "REL/Segment.h"
#include "REL/Version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

namespace
{
	using REL::Segment;
	using REL::Version;

	// Each of the first four parts is read as a signed 32-bit number, with leading blanks and a
	// sign allowed, and only its low 16 bits are kept.
	TEST(Version, ProductVersionTexts)
	{
		struct Row
		{
			std::u16string text;
			std::variant<Version, const char*> want;  // a version, or the error's kind
		};
		// 70000 becomes 70000 - 65536 = 4464, -1 becomes 0xFFFF, and -2147483648 (0x80000000)
		// becomes 0. Missing parts are zero, a fifth part is ignored even when it is no number,
		// and text after a part's digits is dropped, as in "32a". A part without digits is
		// invalid, including the empty one after a trailing dot; one outside the signed 32-bit
		// range is a range error.
		const Row rows[] = {
			{ u"1.10.32.0", Version{ 1, 10, 32, 0 } },
			{ u"1.10", Version{ 1, 10, 0, 0 } },
			{ u"1.10.32.0.7", Version{ 1, 10, 32, 0 } },
			{ u"1.10.32.0.x", Version{ 1, 10, 32, 0 } },
			{ u" 2.3.4.5", Version{ 2, 3, 4, 5 } },
			{ u"\t+2. 3.4.5", Version{ 2, 3, 4, 5 } },
			{ u"32a.1.0.0", Version{ 32, 1, 0, 0 } },
			{ u"70000.1.1.1", Version{ 4464, 1, 1, 1 } },
			{ u"-1.0.0.0", Version{ 0xFFFF, 0, 0, 0 } },
			{ u"2147483647.0.0.0", Version{ 0xFFFF, 0, 0, 0 } },
			{ u"-2147483648.0.0.0", Version{ 0, 0, 0, 0 } },
			{ u"1..2.0", "invalid" },
			{ u"1.x.2.0", "invalid" },
			{ u"", "invalid" },
			{ u"1.10.", "invalid" },
			{ u"1.-.2.0", "invalid" },
			{ u"2147483648.0.0.0", "range" },
			{ u"1.10.3000000000.0", "range" },
			{ u"-2147483649.0.0.0", "range" },
			{ u"99999999999999999999999.1", "range" },
		};
		for (const auto& row : rows) {
			// Narrowing each char16_t loses nothing because the rows hold only ASCII; the result
			// serves the failure messages alone.
			const std::string name(row.text.begin(), row.text.end());
			if (const auto* want = std::get_if<Version>(&row.want)) {
				EXPECT_EQ(REL::parse_version(row.text), *want) << name;
			} else if (std::string_view(std::get<const char*>(row.want)) == "invalid") {
				// Neither exception type derives from the other, so a row of the wrong kind fails
				// here instead of being caught by a common base.
				EXPECT_THROW(REL::parse_version(row.text), std::invalid_argument) << name;
			} else {
				EXPECT_THROW(REL::parse_version(row.text), std::out_of_range) << name;
			}
		}
	}

	// As the system answers for the key: with its terminating zero counted, or without one.
	TEST(Version, AProductVersionValueEndsAtItsFirstZero)
	{
		using namespace std::string_view_literals;
		// The sv suffix takes the length from the literal, so the written zero counts: ten
		// characters here against nine in the next case.
		EXPECT_EQ(REL::parse_product_version(u"1.10.32.0\0"sv), (Version{ 1, 10, 32, 0 }));
		EXPECT_EQ(REL::parse_product_version(u"1.10.32.0"sv), (Version{ 1, 10, 32, 0 }));
		EXPECT_EQ(REL::parse_product_version(u"1.10.32.0\0x.9"sv), (Version{ 1, 10, 32, 0 }));
		// The literal is split because "\01" would be read as a single octal escape. Nothing
		// precedes the first zero, so the parser gets an empty text and refuses it.
		EXPECT_THROW(REL::parse_product_version(u"\0"
												"1.10.32.0"sv),
			std::invalid_argument);
	}

	TEST(Version, TextAndPackedForms)
	{
		constexpr Version game{ 1, 10, 32, 0 };
		EXPECT_EQ(game.to_string("-"), "1-10-32-0");
		EXPECT_EQ(game.to_string("."), "1.10.32.0");
		// The extra parentheses keep the macro from splitting its arguments at the commas inside
		// the braces.
		EXPECT_EQ((Version{ 65535, 0, 7, 65535 }.to_string(".")), "65535.0.7.65535");
		// A failed comparison shows the version, not its bytes.
		EXPECT_EQ(testing::PrintToString(game), "1.10.32.0");
		// The fields take 8, 8, 12 and 4 bits from the top: 1 gives 01, 10 gives 0A, 32 gives 020
		// and the last 0 gives 0.
		static_assert(game.pack() == 0x010A0200);
		// 10000 is 0x2710, and only its low byte 0x10 fits the first field.
		static_assert(Version{ 10000, 0, 0, 0 }.pack() == 0x10000000);
		// Each part is wider than its field and is cut to FF, FE, FFD and C, so no part spills
		// into its neighbour.
		static_assert(Version{ 0x1FF, 0x1FE, 0x1FFD, 0x1C }.pack() == 0xFFFEFFDC);
	}

	struct Section
	{
		const char* name;  // up to 8 bytes
		std::uint32_t virtual_address;
		std::uint32_t virtual_size;
		std::uint32_t characteristics;
	};

	constexpr std::uint32_t exec = 0x20000000 | 0x00000020;  // with the code flag, as linkers set it
	constexpr std::uint32_t write = 0x80000000;
	constexpr std::uint32_t read = 0x40000000;

	// A PE image as far as the section walk reads it, with the NT headers at an unusual offset
	// and an optional header of an unusual size.
	std::vector<std::byte> image_of(const std::vector<Section>& sections)
	{
		constexpr std::uint32_t nt = 0x98;
		constexpr std::uint16_t optional_size = 0xF8;
		// 0x18 covers the 4-byte signature and the 20-byte file header, and each section header
		// takes 40 bytes. The vector starts zeroed and ends after the headers, so the sections'
		// own addresses point past it and must not be read through.
		std::vector<std::byte> image(nt + 0x18 + optional_size + 40 * sections.size());
		// The type of the value decides how many bytes are written, which is why the constants and
		// casts here have exact widths.
		const auto put
			= [&](std::size_t at, const auto& value) { std::memcpy(image.data() + at, &value, sizeof value); };
		// The DOS header keeps the offset of the NT headers at 0x3C; the walk has to follow it to
		// find the rest.
		put(0x3C, nt);
		put(nt, std::uint32_t{ 0x4550 });
		put(nt + 6, static_cast<std::uint16_t>(sections.size()));
		// The section headers start after the optional header, so this size places them: 0x98 +
		// 0x18 + 0xF8 = 0x1A8.
		put(nt + 0x14, optional_size);
		for (std::size_t i = 0; i < sections.size(); ++i) {
			REL::SectionHeader header{};
			// A name of all 8 bytes has no terminating zero, as in a real header.
			std::memcpy(header.name, sections[i].name, std::min(std::strlen(sections[i].name), sizeof header.name));
			header.virtual_address = sections[i].virtual_address;
			header.virtual_size = sections[i].virtual_size;
			header.characteristics = sections[i].characteristics;
			// The copy takes sizeof header bytes, so a REL::SectionHeader larger than 40 bytes
			// would overrun the vector at the last section.
			put(nt + 0x18 + optional_size + 40 * i, header);
		}
		return image;
	}

	TEST(Segments, CraftedImages)
	{
		struct Want
		{
			std::uint64_t address;  // from the base
			std::uint64_t size;
		};
		struct Row
		{
			const char* name;
			std::vector<Section> sections;
			std::map<Segment::Name, Want> filled;  // every other kind stays all zero
		};
		// A later match replaces an earlier one, and the execute bit outranks the write bit, as
		// the .textbss row has both. In the row of ten headers .data is the eighth and still
		// counts, while .tls is the ninth and does not.
		const Row rows[] = {
			{ "every kind",
				{ { ".text", 0x1000, 0x5000, exec | read }, { ".idata", 0x6000, 0x100, read },
					{ ".rdata", 0x7000, 0x200, read }, { ".data", 0x8000, 0x300, read | write },
					{ ".pdata", 0x9000, 0x400, read }, { ".tls", 0xA000, 0x10, read | write },
					{ ".gfids", 0xB000, 0x20, read } },
				{ { Segment::text_execute, { 0x1000, 0x5000 } }, { Segment::idata, { 0x6000, 0x100 } },
					{ Segment::rdata, { 0x7000, 0x200 } }, { Segment::data, { 0x8000, 0x300 } },
					{ Segment::pdata, { 0x9000, 0x400 } }, { Segment::tls, { 0xA000, 0x10 } },
					{ Segment::gfids, { 0xB000, 0x20 } } } },
			{ ".textbss after .text replaces it",
				{ { ".text", 0x1000, 0x5000, exec | read }, { ".textbss", 0x6000, 0x800, exec | read | write } },
				{ { Segment::text_execute, { 0x6000, 0x800 } } } },
			{ "a writable .text that cannot execute", { { ".text", 0x1000, 0x100, read | write } },
				{ { Segment::text_write, { 0x1000, 0x100 } } } },
			{ ".text without either bit", { { ".text", 0x1000, 0x100, read } }, {} },
			{ "names are prefixes of the header's, never the other way round",
				{ { ".dat", 0x1000, 1, read }, { ".rdata$z", 0x2000, 2, read }, { ".data1234", 0x3000, 3, read },
					{ "data", 0x4000, 4, read }, { ".TEXT", 0x5000, 5, exec } },
				{ { Segment::rdata, { 0x2000, 2 } }, { Segment::data, { 0x3000, 3 } } } },
			{ "only the first eight headers count",
				{ { ".text", 0x1000, 1, exec }, { ".a", 0x2000, 2, read }, { ".b", 0x3000, 3, read },
					{ ".c", 0x4000, 4, read }, { ".d", 0x5000, 5, read }, { ".e", 0x6000, 6, read },
					{ ".f", 0x7000, 7, read }, { ".data", 0x8000, 8, read }, { ".tls", 0x9000, 9, read },
					{ ".gfids", 0xA000, 10, read } },
				{ { Segment::text_execute, { 0x1000, 1 } }, { Segment::data, { 0x8000, 8 } } } },
			{ "no sections", {}, {} },
		};
		for (const auto& row : rows) {
			const auto image = image_of(row.sections);
			// The buffer itself plays the loaded module, so the image has to live until the checks
			// below are done.
			const auto base = reinterpret_cast<std::uint64_t>(image.data());
			const auto segments = REL::segments_of_image(base);
			// Going through all kinds, not just the expected ones, also catches a segment that was
			// filled by mistake.
			for (std::size_t kind = 0; kind < Segment::total; ++kind) {
				const auto it = row.filled.find(static_cast<Segment::Name>(kind));
				const auto& got = segments[kind];
				if (it == row.filled.end()) {
					EXPECT_EQ(got.module_base, 0u) << row.name << ", kind " << kind;
					EXPECT_EQ(got.address, 0u) << row.name << ", kind " << kind;
					EXPECT_EQ(got.size, 0u) << row.name << ", kind " << kind;
				} else {
					EXPECT_EQ(got.module_base, base) << row.name << ", kind " << kind;
					// The offset is relative to the base, so it equals the section's virtual
					// address wherever the vector was allocated.
					EXPECT_EQ(got.offset(), it->second.address) << row.name << ", kind " << kind;
					EXPECT_EQ(got.size, it->second.size) << row.name << ", kind " << kind;
				}
			}
		}
	}
}
