#pragma once
// The plug-in's log: one file below the user's Documents folder, made the log library's
// process-wide default logger by Init. Every log call captures its own source location.

#include <source_location>
#include <string_view>
#include <utility>

#include <fmt/core.h>

namespace DKUtil::Logger
{
	// Opens "<Documents>\My Games\Starfield\SFSE\Logs\<name>.log", truncated, as the default
	// logger. Never ends the process: when the file cannot be opened, the library's default
	// console logger stays in place.
	void Init(std::string_view name, std::string_view version) noexcept;

	// The levels, numbered as the log library numbers its own, which only Logger.cpp sees.
	enum class level
	{
		trace,
		debug,
		info,
		warn,
		err,
		critical,
	};

	namespace detail
	{
		// One writer behind every call: formatted through type-erased arguments, the calls do
		// not each instantiate the log library's formatting and sink path.
		void write(const std::source_location& loc, level at, fmt::string_view format, fmt::format_args args) noexcept;
	}
}

// Log calls, one per level. The class-template-with-deduction-guide form lets the source
// location be a defaulted argument behind a variadic pack.
namespace logs
{
#define ORV_LOG_LEVEL(NAME, LEVEL)                                                                                     \
	template <class... Args> struct NAME                                                                               \
	{                                                                                                                  \
		NAME(fmt::format_string<Args...> fmt, Args&&... args,                                                          \
			std::source_location loc = std::source_location::current())                                                \
		{                                                                                                              \
			DKUtil::Logger::detail::write(loc, LEVEL, fmt, fmt::make_format_args(args...));                            \
		}                                                                                                              \
	};                                                                                                                 \
	template <class... Args> NAME(fmt::format_string<Args...>, Args&&...) -> NAME<Args...>;

	ORV_LOG_LEVEL(debug, DKUtil::Logger::level::debug)
	ORV_LOG_LEVEL(info, DKUtil::Logger::level::info)
	ORV_LOG_LEVEL(warn, DKUtil::Logger::level::warn)
	ORV_LOG_LEVEL(error, DKUtil::Logger::level::err)
	ORV_LOG_LEVEL(critical, DKUtil::Logger::level::critical)
#undef ORV_LOG_LEVEL
}
