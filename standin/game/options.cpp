#include "options.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace standin
{
	namespace
	{
		// strtoull and strtoll skip spaces, and strtoull takes a sign and wraps a negative number
		// round: a number here starts with a digit, after at most a minus sign.
		bool starts_as_number(std::string_view text, bool sign)
		{
			if (sign && !text.empty() && text[0] == '-')
				text.remove_prefix(1);
			return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0]));
		}
	}

	void refuse_value(std::string_view option, std::string_view value, std::string_view form)
	{
		std::fprintf(stderr, "standin-game: %.*s %.*s: expected %.*s\n", static_cast<int>(option.size()), option.data(),
			static_cast<int>(value.size()), value.data(), static_cast<int>(form.size()), form.data());
		std::exit(2);
	}

	std::size_t one_of(std::string_view option, std::string_view value, std::initializer_list<std::string_view> words)
	{
		std::string form(option);
		std::size_t place = 0;
		for (const auto word : words) {
			if (word == value)
				return place;
			form += place++ == 0 ? " " : "|";
			form += word;
		}
		refuse_value(option, value, form);
	}

	std::uint64_t whole_number(
		std::string_view option, std::string_view value, std::uint64_t least, std::uint64_t most, std::string_view form)
	{
		const auto number = unsigned_number(value);
		if (!number || *number < least || *number > most)
			refuse_value(option, value, form);
		return *number;
	}

	std::optional<std::uint64_t> unsigned_number(std::string_view value)
	{
		const std::string text(value);
		char* end = nullptr;
		errno = 0;
		const auto number = starts_as_number(text, false) ? std::strtoull(text.c_str(), &end, 0) : 0;
		if (end == nullptr || *end != '\0' || errno != 0)
			return std::nullopt;
		return number;
	}

	std::optional<std::int64_t> signed_number(std::string_view value)
	{
		const std::string text(value);
		char* end = nullptr;
		errno = 0;
		const auto number = starts_as_number(text, true) ? std::strtoll(text.c_str(), &end, 0) : 0;
		if (end == nullptr || *end != '\0' || errno != 0)
			return std::nullopt;
		return number;
	}
}
