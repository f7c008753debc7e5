#include "DKUtil/Logger.h"

#include "win/win.h"

#include <spdlog/sinks/basic_file_sink.h>

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
	std::filesystem::path documents_folder()
	{
		wchar_t* raw = nullptr;
		const HRESULT hr = ::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &raw);
		const win::unique_co_task_text owned(raw);
		if (FAILED(hr) || !raw)
			return {};
		return raw;
	}
}

namespace DKUtil::Logger
{
	void Init(std::string_view name, std::string_view version) noexcept
	{
		try {
			auto path = documents_folder() / "My Games\\Starfield\\SFSE\\Logs" / std::filesystem::path(name);
			path += ".log";

			auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.wstring(), true);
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
