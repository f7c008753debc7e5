#include "keys.h"

#include <cctype>
#include <string>

namespace check
{
	namespace
	{
		std::string lower(std::string_view text)
		{
			std::string out(text);
			for (auto& c : out)
				c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
			return out;
		}

		// At most one edit apart, with a swap of two neighbours counting as one edit.
		bool one_typo_apart(std::string_view a, std::string_view b)
		{
			if (a.size() > b.size())
				std::swap(a, b);
			std::size_t head = 0;
			while (head < a.size() && a[head] == b[head])
				++head;
			if (head == a.size())
				return b.size() - a.size() <= 1;
			if (a.size() == b.size()) {
				const auto rest = head + 1;
				const bool changed = a.substr(rest) == b.substr(rest);
				const bool swapped = rest < a.size() && a[head] == b[rest] && a[rest] == b[head]
					&& a.substr(rest + 1) == b.substr(rest + 1);
				return changed || swapped;
			}
			return b.size() - a.size() == 1 && a.substr(head) == b.substr(head + 1);
		}
	}

	std::optional<std::string_view> meant_key(std::string_view written, std::span<const std::string_view> keys)
	{
		const auto folded = lower(written);
		for (const auto key : keys) {
			if (key == written)
				return std::nullopt;
		}
		for (const auto key : keys) {
			if (one_typo_apart(folded, lower(key)))
				return key;
		}
		return std::nullopt;
	}
}
