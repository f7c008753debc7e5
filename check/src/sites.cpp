// Reads the executable's headers and the bytes at each call site from the file, through the
// section table, and applies the plug-in's own site test to them.

#include "sites.h"

#include "REL/PE.h"
#include "REL/Segment.h"
#include "orvelline_version.h"
#include "SFSE/CallSite.h"
#include "plugin/game.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace check
{
	namespace
	{
		// The parts of a PE file the site test needs. Every read is checked: the file may be
		// anything at all.
		class ExeFile
		{
		public:
			explicit ExeFile(const std::filesystem::path& path) : in(path, std::ios::binary) { }

			// False when the file cannot be read or is no 64-bit PE image; ended() then tells
			// whether the headers ran past the file's end.
			bool parse()
			{
				std::int32_t nt = 0;
				std::uint32_t signature = 0;
				std::uint16_t section_count = 0, optional_size = 0, magic = 0;
				std::uint32_t size_of_image = 0;
				namespace pe = REL::pe;
				if (!read(pe::nt_headers_offset, nt) || nt < 0)
					return false;
				const std::uint64_t optional = std::uint64_t(nt) + pe::optional_header;
				if (!read(nt + pe::signature, signature) || signature != pe::pe_signature
					|| !read(nt + pe::section_count, section_count)
					|| !read(nt + pe::optional_header_size, optional_size) || !read(optional + pe::magic, magic)
					|| magic != pe::magic_64 || !read(optional + pe::image_base, image_base)
					|| !read(optional + pe::size_of_image, size_of_image))
					return false;
				sections.resize(section_count);
				const std::uint64_t table = std::uint64_t(nt) + pe::section_table(optional_size);
				for (std::size_t i = 0; i < sections.size(); ++i)
					if (!read(table + i * sizeof(REL::SectionHeader), sections[i]))
						return false;
				const auto text = REL::segments_from_headers(
					image_base, sections.data(), sections.size())[REL::Segment::text_execute];
				game = { { image_base, image_base + size_of_image }, { text.address, text.address + text.size } };
				return true;
			}

			[[nodiscard]] std::uint64_t base() const noexcept { return image_base; }
			[[nodiscard]] bool is_open() const { return in.is_open(); }
			[[nodiscard]] bool ended() const noexcept { return ran_out; }

			std::uint64_t size()
			{
				in.clear();
				in.seekg(0, std::ios::end);
				return static_cast<std::uint64_t>(static_cast<std::streamoff>(in.tellg()));
			}

			// Where the last section's data ends in the file.
			[[nodiscard]] std::uint64_t sections_end() const noexcept
			{
				std::uint64_t end = 0;
				for (const auto& section : sections)
					if (section.size_of_raw_data != 0)
						end = std::max(end, std::uint64_t(section.pointer_to_raw_data) + section.size_of_raw_data);
				return end;
			}

			// Whether the sections place any of the `count` bytes from `address` beyond the file's
			// end, as in a download cut short: those bytes are not the game's code, nor zeros.
			bool cut_before(std::uint64_t address, std::uint64_t count)
			{
				const auto end = size();
				for (std::uint64_t i = 0; i < count; ++i)
					if (const auto at = raw_position(address + i - image_base); at && *at >= end)
						return true;
				return false;
			}

			// The loader's view of the file: the code section is executable, nothing else is.
			SFSE::detail::SiteVerdict test(std::uint64_t site)
			{
				const auto query = [this](std::uint64_t at) {
					if (game.code.holds(at))
						return win::memory_region{
							.base = game.code.begin, .size = game.code.end - game.code.begin, .executable = true
						};
					return win::memory_region{ .base = at, .size = 1 };
				};
				const auto read_site = [this](std::uint64_t at) {
					SFSE::detail::SiteBytes bytes{};
					for (std::size_t i = 0; i < bytes.size(); ++i)
						bytes[i] = byte_at(at + i - image_base);
					return bytes;
				};
				return SFSE::detail::test_call_site(site, game, query, read_site);
			}

		private:
			template <class T> bool read(std::uint64_t at, T& value)
			{
				in.clear();
				in.seekg(static_cast<std::streamoff>(at));
				const bool held = static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
				ran_out = ran_out || !held;
				return held;
			}

			// Where the file holds the byte mapped at `rva`: none beyond a section's raw data, which
			// the loader fills with zeros, nor outside every section.
			std::optional<std::uint64_t> raw_position(std::uint64_t rva) const
			{
				for (const auto& section : sections) {
					const std::uint64_t into = rva - section.virtual_address;
					if (rva < section.virtual_address
						|| into >= std::max(section.virtual_size, section.size_of_raw_data))
						continue;
					if (into < section.size_of_raw_data)
						return section.pointer_to_raw_data + into;
					return std::nullopt;
				}
				return std::nullopt;
			}

			// Asked only for bytes that cut_before found in the file.
			std::uint8_t byte_at(std::uint64_t rva)
			{
				std::uint8_t value = 0;
				if (const auto at = raw_position(rva))
					read(*at, value);
				return value;
			}

			std::ifstream in;
			bool ran_out = false;
			std::uint64_t image_base = 0;
			std::vector<REL::SectionHeader> sections;
			SFSE::detail::GameCode game;
		};
	}

	std::optional<std::string> incomplete(const std::filesystem::path& exe)
	{
		ExeFile file(exe);
		if (!file.is_open())
			return std::nullopt;
		if (!file.parse()) {
			if (!file.ended())
				return std::nullopt;
			return fmt::format(
				"Starfield.exe is incomplete: the file ends within its headers, after {} bytes", file.size());
		}
		if (const auto size = file.size(); size < file.sections_end())
			return fmt::format("Starfield.exe is incomplete: its sections end at {} bytes, the file has {}",
				file.sections_end(), size);
		return std::nullopt;
	}

	void check_call_sites(const std::filesystem::path& exe,
		const std::function<std::uint64_t(std::uint64_t id)>& offset_of, Report& report)
	{
		ExeFile file(exe);
		if (!file.parse()) {
			report.note("Call sites",
				"Starfield.exe cannot be read here; the plug-in tests each call site itself when the game starts");
			return;
		}
		struct Site
		{
			std::string what;
			std::uint64_t address;
			bool cut;  // the site or its call's target lies beyond the file's end
			SFSE::detail::SiteVerdict verdict;
		};
		std::vector<Site> sites;
		for (std::size_t n = 0; n < plugin::call_sites.size(); ++n) {
			const auto& site = plugin::call_sites[n];
			const std::uint64_t address = file.base() + offset_of(site.function_id) + site.offset;
			Site tested{ fmt::format("Call site {} (ID {} + 0x{:X})", n + 1, site.function_id, site.offset), address,
				file.cut_before(address, SFSE::detail::site_size), {} };
			if (!tested.cut) {
				tested.verdict = file.test(address);
				tested.cut = tested.verdict.callee && file.cut_before(*tested.verdict.callee, 1);
			}
			sites.push_back(std::move(tested));
		}
		const auto count = [&](bool redirectable) {
			return std::count_if(sites.begin(), sites.end(),
				[&](const Site& s) { return !s.cut && s.verdict.callee.has_value() == redirectable; });
		};
		const auto restricted = count(true), refused = count(false);
		for (std::size_t n = 0; n < sites.size(); ++n) {
			const auto& site = sites[n];
			const auto& id = plugin::call_sites[n].function_id;
			if (site.cut) {
				const auto where = file.cut_before(site.address, SFSE::detail::site_size)
					? fmt::format("the site at 0x{:X}", site.address)
					: fmt::format("the target of its call, 0x{:X},", *site.verdict.callee);
				report.note(site.what,
					fmt::format("{} lies beyond the end of Starfield.exe: the file is incomplete, so the call sites "
								"cannot be checked on disk; the plug-in tests them itself when the game starts",
						where));
			} else if (site.verdict.callee) {
				report.ok(site.what, "a call into the game's code");
			} else {
				report.fail(site.what,
					fmt::format("at 0x{:X}: {}; this game version's code differs here, so the plug-in leaves it as it "
								"is: the fast-travel check that game function {} makes there stays unrestricted, "
								"whatever the settings say{}",
						site.address, site.verdict.found, id,
						refused > 1          ? ", and so does the other call site's: Orvelline restricts no fast travel"
							: restricted > 0 ? "; the other call site's check is restricted as set"
											 : ""),
					fmt::format("nothing to repair, and the game plays on: on this game version only an Orvelline "
								"built for it restricts that check (this one is built for {})",
						orvelline::game_runtime.to_string(".")));
			}
		}
	}
}
