// Reads the executable's headers and the bytes at each call site from the file, through the
// section table, and applies the plug-in's own site test to them.

#include "sites.h"

#include "REL/Module.h"
#include "SFSE/CallSite.h"
#include "plugin/hooks.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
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

			// False when the file cannot be read or is no 64-bit PE image.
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
				return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
			}

			// A byte beyond a section's raw data is zero in memory, as the loader fills it.
			std::uint8_t byte_at(std::uint64_t rva)
			{
				for (const auto& section : sections) {
					const std::uint64_t into = rva - section.virtual_address;
					if (rva < section.virtual_address
						|| into >= std::max(section.virtual_size, section.size_of_raw_data))
						continue;
					std::uint8_t value = 0;
					if (into < section.size_of_raw_data && !read(section.pointer_to_raw_data + into, value))
						return 0;
					return value;
				}
				return 0;
			}

			std::ifstream in;
			std::uint64_t image_base = 0;
			std::vector<REL::SectionHeader> sections;
			SFSE::detail::GameCode game;
		};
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
		for (std::size_t n = 0; n < plugin::call_sites.size(); ++n) {
			const auto& site = plugin::call_sites[n];
			const auto what = fmt::format("Call site {} (ID {} + 0x{:X})", n + 1, site.function_id, site.offset);
			const std::uint64_t address = file.base() + offset_of(site.function_id) + site.offset;
			const auto verdict = file.test(address);
			if (verdict.callee)
				report.ok(what, "a call into the game's code");
			else
				report.fail(what,
					fmt::format("at 0x{:X}: {}; this game version's code differs here: that check will stay "
								"unrestricted",
						address, verdict.found),
					"nothing stops the game; to have that check restricted, play game version 1.10.32.0");
		}
	}
}
