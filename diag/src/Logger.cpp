#include "DKUtil/Logger.h"
#include "win/cold.h"
#include "diag/documents.h"
#include "win/path.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>

namespace DKUtil::Logger
{
	namespace detail
	{
		void write(
			const std::source_location& loc, Logger::level at, fmt::string_view format, fmt::format_args args) noexcept
		{
			static_assert(static_cast<int>(Logger::level::critical) == spdlog::level::critical);
			const auto level = static_cast<spdlog::level::level_enum>(at);
			auto* const log = spdlog::default_logger_raw();
			if (!log->should_log(level))
				return;
			// As the log library itself does: a message that cannot be formatted (out of memory)
			// is dropped rather than thrown into the caller.
			try {
				spdlog::memory_buf_t text;
				fmt::vformat_to(fmt::appender(text), format, args);
				log->log({ loc.file_name(), static_cast<int>(loc.line()), loc.function_name() }, level,
					spdlog::string_view_t(text.data(), text.size()));
			} catch (...) { }
		}
	}

	ORV_COLD void Init(std::string_view name, std::string_view version) noexcept
	{
		try {
			// The name is the plug-in's own, in ASCII.
			const auto path = win::join_path(diag::log_folder(), std::wstring(name.begin(), name.end()) + L".log");
			auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
			sink->set_pattern("[%D %T][%l](%s:%#) %v");
			auto log = std::make_shared<spdlog::logger>("global log", std::move(sink));
			log->set_level(spdlog::level::info);
			log->flush_on(spdlog::level::trace);
			spdlog::set_default_logger(std::move(log));
		} catch (const std::exception& e) {
			// The game must go on without a log file; the default console logger stays.
			logs::error("Failed to start the log file: {}", e.what());
			return;
		}
		logs::info("Logger init - {} {}", "Starfield", version);
	}
}
