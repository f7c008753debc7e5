// The texts of the two reports, kept free of Windows so they can be checked anywhere.

#include "diag/report.h"
#include "win/cold.h"

#include <fmt/format.h>

#include <vector>

namespace diag
{
	ORV_COLD std::string short_source_path(std::string_view recorded_path)
	{
		// Lexical normalisation with both separators: "." goes, a component and the ".." after
		// it go, repeated separators merge. The build may record either separator.
		const bool rooted = !recorded_path.empty() && (recorded_path.front() == '\\' || recorded_path.front() == '/');
		std::vector<std::string_view> parts;
		std::size_t start = 0;
		while (start <= recorded_path.size()) {
			auto end = recorded_path.find_first_of("\\/", start);
			if (end == std::string_view::npos)
				end = recorded_path.size();
			const auto part = recorded_path.substr(start, end - start);
			if (part == "..") {
				if (!parts.empty() && parts.back() != "..")
					parts.pop_back();
				else if (!rooted)
					parts.push_back(part);
			} else if (!part.empty() && part != ".") {
				parts.push_back(part);
			}
			start = end + 1;
		}

		// The first "include" or "src" component with something after it decides, as the
		// search "(?:^|[\\/])(?:include|src)[\\/](.*)$" does on the normalised text.
		std::size_t first = parts.size();
		for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
			if (parts[i] == "include" || parts[i] == "src") {
				first = i + 1;
				break;
			}
		}
		const bool matched = first < parts.size();
		std::string out = (!matched && rooted) ? "/" : "";
		for (std::size_t i = matched ? first : 0; i < parts.size(); ++i) {
			if (i != (matched ? first : 0))
				out += '/';
			out += parts[i];
		}
		return out;
	}

	std::string fatal_body(const std::source_location& loc, std::string_view message)
	{
		return fmt::format("{}({}): {}", short_source_path(loc.file_name()), loc.line(), message);
	}

	std::string error_dialog_text(const std::source_location& loc, std::string_view detail)
	{
		return fmt::format("Error occurred at code ->\n[{}:{}]\n\nCallsite ->\n{}\n\nDetail ->\n{}\n\n"
						   "Continuing may result in undesired behavior.\nExit game? (yes highly suggested)\n\n",
			loc.file_name(), loc.line(), loc.function_name(), detail);
	}
}
