// The world's options: how a test asks for checks, patch dumps, threads, timed calls and a
// refused protection change.

#include "call_sites.h"
#include "game_world.h"
#include "options.h"
#include "play.h"
#include "world_parts.h"

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace standin
{
	WorldOptions world_options;

	bool parse_check(const std::string& text, Check& check)
	{
		std::vector<std::string> fields;
		std::size_t start = 0;
		for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
			fields.push_back(text.substr(start, colon - start));
		fields.push_back(text.substr(start));
		if (fields.size() != 5)
			return false;
		check.text = text;
		check.site = fields[0] == "1" ? 1 : fields[0] == "2" ? 2 : 0;
		check.answer = fields[1] == "true";
		check.player = fields[2] == "present";
		check.damaged = fields[2] == "damaged";
		check.aboard = fields[3] == "aboard";
		check.cell = fields[4] == "interior" ? CellKind::interior
			: fields[4] == "exterior"        ? CellKind::exterior
											 : CellKind::none;
		return check.site != 0 && (check.answer || fields[1] == "false")
			&& (check.player || check.damaged || fields[2] == "none") && (check.aboard || fields[3] == "ashore")
			&& (check.cell != CellKind::none || fields[4] == "none");
	}

	const char* const check_form = "S:A:P:SHIP:CELL, S 1|2, A true|false, P present|none|damaged, SHIP aboard|ashore, "
								   "CELL interior|exterior|none";

	void world_usage()
	{
		std::puts("  --check S:A:P:SHIP:CELL  after the messages, call game function S (1 or 2) whose check answers A\n"
				  "                       (true|false), with the player P (present|none, or damaged: the player\n"
				  "                       variable points at unmapped memory) aboard a ship or not (aboard|ashore)\n"
				  "                       in a parent cell CELL (interior|exterior|none); repeatable\n"
				  "  --show-patches       print both call sites before loading, and after the messages the sites,\n"
				  "                       their stubs and the trampoline block; the sites also before each box\n"
				  "  --threads T          after the messages, T threads call both game functions (see --calls)\n"
				  "  --calls N            calls of each function per thread (default 100000)\n"
				  "  --bench N            time N calls of game function 1 before and after the messages\n"
				  "  --bench-answer A     the game's answer in the timed calls (true, the default, or false)\n"
				  "  --bench-minimal-redirect  with --bench, also time the calls before the messages with site 1\n"
				  "                       led through a 14-byte stub to a hook that only calls the game's check\n"
				  "  --refuse-protect S   the system refuses the plug-in a protection change at call site S (1 or 2)");
		sites_usage();
		play_usage();
	}

	bool world_option(const std::string& arg, const OptionValue& value)
	{
		if (arg == "--check") {
			Check check;
			const auto text = value();
			if (!parse_check(text, check))
				refuse_value(arg, text, "--check " + std::string(check_form));
			world_options.checks.push_back(check);
		} else if (arg == "--show-patches") {
			world_options.show_patches = true;
		} else if (arg == "--threads") {
			world_options.thread_count = static_cast<int>(whole_number(arg, value(), 1, 64, "--threads T (1 to 64)"));
		} else if (arg == "--calls") {
			world_options.calls_per_thread
				= static_cast<long>(whole_number(arg, value(), 1, LONG_MAX, "--calls N (a whole number above 0)"));
		} else if (arg == "--refuse-protect") {
			world_options.refused_site = 1 + static_cast<int>(one_of(arg, value(), { "1", "2" }));
		} else if (arg == "--bench") {
			world_options.bench_calls
				= static_cast<long>(whole_number(arg, value(), 1, LONG_MAX, "--bench N (a whole number above 0)"));
		} else if (arg == "--bench-answer") {
			world_options.bench_answer = one_of(arg, value(), { "true", "false" }) == 0;
		} else if (arg == "--bench-minimal-redirect") {
			world_options.bench_minimal_redirect = true;
		} else {
			return sites_option(arg, value) || play_option(arg, value);
		}
		return true;
	}
}
