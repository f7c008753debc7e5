// Feeds a game executable's bytes to every reader of one: the installation check's reading of
// Starfield.exe from disk (whether it is whole, and the call sites it holds, tested as the
// plug-in tests them), the plug-in's section walk over the image in memory, and the product
// version's text from its version resource.
//
// The input is the file itself. The address library's answer for each call site's function is
// the u32 at 0x40 + 4n, in the DOS stub, which no reader takes, so that mutations move the sites
// too. The system's version-resource lookup has no platform-free form: its answer, the value
// under the key "ProductVersion", is taken here from the entry that holds that key.

#include "REL/PE.h"
#include "REL/Segment.h"
#include "REL/Version.h"
#include "report.h"
#include "plugin/game.h"
#include "sites.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The check's report prints through the Windows console in checks.cpp; here its lines are only
// required to say something.
namespace check
{
	namespace
	{
		void said(std::string_view what, std::string_view text)
		{
			if (what.empty() || text.empty())
				std::abort();
		}
	}

	void Report::ok(std::string_view what, std::string_view text) { said(what, text); }
	void Report::info(std::string_view what, std::string_view text) { said(what, text); }
	void Report::note(std::string_view what, std::string_view text) { said(what, text); }
	void Report::fail(std::string_view what, std::string_view text, std::string_view fix)
	{
		said(what, text);
		said(what, fix);
	}
	void Report::warn(std::string_view what, std::string_view text, std::string_view fix) { fail(what, text, fix); }
}

namespace
{
	template <class T> T field(std::string_view bytes, std::uint64_t at)
	{
		T value{};
		if (at <= bytes.size() && bytes.size() - at >= sizeof value)
			std::memcpy(&value, bytes.data() + at, sizeof value);
		return value;
	}

	// One file per worker, rewritten for each input: the check reads Starfield.exe by its path.
	// libFuzzer ends a run without the exit handlers, so the file stays; tools/fuzz points TMPDIR
	// at the run's own folder.
	const std::filesystem::path& exe_path()
	{
		static const auto path
			= std::filesystem::temp_directory_path() / ("orv-pe-fuzz-" + std::to_string(::getpid()) + ".exe");
		return path;
	}

	void read_from_disk(std::string_view bytes)
	{
		std::FILE* file = std::fopen(exe_path().c_str(), "wb");
		if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
			std::abort();
		if (const auto incomplete = check::incomplete(exe_path()); incomplete && incomplete->empty())
			std::abort();
		check::Report report(nullptr);
		check::check_call_sites(
			exe_path(),
			[&](std::uint64_t id) {
				for (std::size_t n = 0; n < plugin::call_sites.size(); ++n)
					if (plugin::call_sites[n].function_id == id)
						return std::uint64_t{ field<std::uint32_t>(bytes, 0x40 + 4 * n) };
				std::abort();
			},
			report);
	}

	// The loader maps an image only when its headers lie in it; the plug-in reads them in place.
	void read_in_memory(std::string_view bytes)
	{
		namespace pe = REL::pe;
		const auto nt = field<std::int32_t>(bytes, pe::nt_headers_offset);
		if (bytes.size() < pe::nt_headers_offset + 4 || nt < 0)
			return;
		const auto count = std::min<std::uint64_t>(field<std::uint16_t>(bytes, nt + pe::section_count), 8);
		const auto table
			= std::uint64_t(nt) + pe::section_table(field<std::uint16_t>(bytes, nt + pe::optional_header_size));
		const auto headers_end = std::max(table + count * sizeof(REL::SectionHeader),
			std::uint64_t(nt) + pe::optional_header + pe::size_of_image + 4);
		if (headers_end > bytes.size())
			return;
		const std::vector<char> image(bytes.begin(), bytes.end());
		const auto base = reinterpret_cast<std::uint64_t>(image.data());
		REL::segments_of_image(base);
		REL::image_size_of(base);
	}

	// The value under the key, as long as its entry says, up to the end of the file.
	void read_version(std::string_view bytes)
	{
		static const std::u16string_view key = u"ProductVersion";
		const std::string_view key_bytes(reinterpret_cast<const char*>(key.data()), 2 * (key.size() + 1));
		const auto at = bytes.find(key_bytes);
		if (at == std::string_view::npos || at < 6)
			return;
		const auto value_length = field<std::uint16_t>(bytes, at - 4);
		const auto value_at = (at + key_bytes.size() + 3) & ~std::size_t{ 3 };
		if (value_at > bytes.size())
			return;
		std::u16string value(std::min<std::size_t>(value_length, (bytes.size() - value_at) / 2), u'\0');
		std::memcpy(value.data(), bytes.data() + value_at, 2 * value.size());
		try {
			REL::parse_product_version(value);
		} catch (const std::invalid_argument&) {
		} catch (const std::out_of_range&) { }
	}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::string_view bytes(reinterpret_cast<const char*>(data), size);
	read_from_disk(bytes);
	read_in_memory(bytes);
	read_version(bytes);
	return 0;
}
