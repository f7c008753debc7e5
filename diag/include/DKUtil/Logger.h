#pragma once
// The plug-in's log: one file below the user's Documents folder, made the log library's
// process-wide default logger by Init. Every log call captures its own source location.

#include <source_location>
#include <string_view>
#include <utility>

#include <spdlog/spdlog.h>

namespace DKUtil::Logger
{
	// Opens "<Documents>\My Games\Starfield\SFSE\Logs\<name>.log", truncated, as the default
	// logger. Never ends the process: when the file cannot be opened, the library's default
	// console logger stays in place.
	void Init(std::string_view name, std::string_view version) noexcept;

	namespace detail
	{
		inline spdlog::source_loc to_spdlog(const std::source_location& loc)
		{
			return { loc.file_name(), static_cast<int>(loc.line()), loc.function_name() };
		}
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
			spdlog::default_logger_raw()->log(                                                                         \
				DKUtil::Logger::detail::to_spdlog(loc), LEVEL, fmt, std::forward<Args>(args)...);                      \
		}                                                                                                              \
	};                                                                                                                 \
	template <class... Args> NAME(fmt::format_string<Args...>, Args&&...) -> NAME<Args...>;

	ORV_LOG_LEVEL(debug, spdlog::level::debug)
	ORV_LOG_LEVEL(info, spdlog::level::info)
	ORV_LOG_LEVEL(warn, spdlog::level::warn)
	ORV_LOG_LEVEL(error, spdlog::level::err)
	ORV_LOG_LEVEL(critical, spdlog::level::critical)
#undef ORV_LOG_LEVEL
}
