/*
 * Turns the text of a setting's value into a boolean, numbers or strings, and splits list values
 * into their items. Number lists split at commas and spaces, then convert item by item, and a
 * failed conversion leaves as an exception with a fixed message. String lists split at commas
 * alone, with escaped commas and quotes swapped for tokens until the pieces are cut. No function
 * keeps state between calls.
 */
#include "DKUtil/Impl/Config/values.h"
#include "win/ascii.h"
#include "win/cold.h"

#include <stdexcept>

namespace DKUtil::Config::detail
{
	namespace
	{
		void replace_all(std::string& text, std::string_view from, std::string_view to)
		{
			// The search resumes behind the inserted text, so a replacement that contains the
			// pattern cannot loop; the pattern itself must not be empty.
			for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
				text.replace(at, from.size(), to);
		}

		void erase_quotes(std::string& text) { std::erase(text, '"'); }

		// GCC's library names only the function ("stod") in what(); the texts are the ones a
		// user of other libraries sees, so they are fixed here.
		template <class F> auto convert(F&& f, const std::string& text, const char* invalid, const char* range)
		{
			try {
				return f(text);
			} catch (const std::invalid_argument&) {
				throw std::invalid_argument(invalid);
			} catch (const std::out_of_range&) {
				throw std::out_of_range(range);
			}
		}

		template <class T, class F> ORV_COLD std::vector<T> numbers_of(std::string_view text, F&& to_number)
		{
			const auto pieces = split(text, ", ");
			std::vector<T> numbers;
			// A lone value is converted from the whole text: "1.5," gives 1.5 because the
			// conversion stops at the comma.
			if (pieces.size() < 2) {
				numbers.push_back(to_number(std::string(text)));
				return numbers;
			}
			numbers.reserve(pieces.size());
			for (const auto& piece : pieces)
				numbers.push_back(to_number(piece));
			return numbers;
		}

		constexpr std::string_view comma_token = "_dku_comma_";
		constexpr std::string_view quote_token = "_dku_quote_";
	}

	std::optional<bool> parse_bool(std::string_view text)
	{
		if (text == "0" || win::ascii_iequal(text, "false"))
			return false;
		if (text == "1" || win::ascii_iequal(text, "true"))
			return true;
		return std::nullopt;
	}

	std::vector<std::string> split(std::string_view text, std::string_view delimiters)
	{
		std::vector<std::string> pieces;
		std::size_t start = 0;
		// The last character is never tested as a delimiter, so "a," stays one piece. At least one
		// piece comes back, even for empty text.
		for (std::size_t k = 0; k + 1 < text.size(); ++k) {
			if (delimiters.find(text[k]) == std::string_view::npos)
				continue;
			if (k > start)
				pieces.emplace_back(text.substr(start, k - start));
			start = k + 1;
		}
		pieces.emplace_back(text.substr(start));
		return pieces;
	}

	std::string trim(std::string_view text)
	{
		constexpr std::string_view blanks = " \t\n\r\f\v";
		const auto first = text.find_first_not_of(blanks);
		if (first == std::string_view::npos)
			return {};
		const auto last = text.find_last_not_of(blanks);
		return std::string(text.substr(first, last - first + 1));
	}

	double to_double(const std::string& text)
	{
		return convert([](const std::string& t) { return std::stod(t); }, text, "invalid stod argument",
			"stod argument out of range");
	}

	std::int64_t to_integer(const std::string& text)
	{
		return convert([](const std::string& t) { return static_cast<std::int64_t>(std::stoll(t)); }, text,
			"invalid stoll argument", "stoll argument out of range");
	}

	std::vector<double> doubles_of(std::string_view text) { return numbers_of<double>(text, to_double); }

	std::vector<std::int64_t> integers_of(std::string_view text) { return numbers_of<std::int64_t>(text, to_integer); }

	ORV_COLD std::vector<std::string> strings_of(std::string_view text)
	{
		std::string protected_text(text);
		replace_all(protected_text, "\\,", comma_token);
		replace_all(protected_text, "\\\"", quote_token);

		auto pieces = split(protected_text, ",");
		if (pieces.size() < 2) {
			// A single item comes from the text as read, not from the protected one.
			auto single = trim(text);
			// Blanks inside the quotes survive here, since trimming came first.
			erase_quotes(single);
			return { std::move(single) };
		}
		for (auto& piece : pieces) {
			// Quotes go before the tokens are turned back, or the escaped ones would be lost too:
			// a\,b, c ends as a\,b and c.
			erase_quotes(piece);
			replace_all(piece, comma_token, "\\,");
			replace_all(piece, quote_token, "\\\"");
			piece = trim(piece);
		}
		return pieces;
	}
}
