#include "DKUtil/Logger.h"
#include "diag/documents.h"

#include <spdlog/sinks/basic_file_sink.h>

#include <windows.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
	// The file sink takes a narrow path in the active code page; a Documents path that the code
	// page cannot represent would name another file, so it is refused instead.
	std::string to_active_code_page(const std::wstring& wide)
	{
		if (wide.empty())
			return {};
		const int size = static_cast<int>(wide.size());
		BOOL lossy = FALSE;
		const int count
			= ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &lossy);
		std::string narrow(static_cast<std::size_t>(count), '\0');
		if (count == 0 || lossy
			|| ::WideCharToMultiByte(
				   CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, narrow.data(), count, nullptr, nullptr)
				== 0)
			throw std::runtime_error("the log path cannot be represented in the active code page");
		return narrow;
	}
}

namespace DKUtil::Logger
{
	void Init(std::string_view name, std::string_view version) noexcept
	{
		try {
			auto path = diag::game_documents_folder() / "SFSE" / "Logs" / std::filesystem::path(name);
			path += ".log";

			auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(to_active_code_page(path.wstring()), true);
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
