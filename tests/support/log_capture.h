#pragma once
// What a test logged through the process's default logger.

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace e2e
{
	// Log entries as bare messages, debug level included, so statistics lines can be compared.
	// The previous default logger comes back at the end: a logger left behind would write into
	// this capture's stream after it is gone.
	class LogCapture
	{
	public:
		LogCapture() : _previous(spdlog::default_logger())
		{
			auto logger
				= std::make_shared<spdlog::logger>("test", std::make_shared<spdlog::sinks::ostream_sink_st>(_text));
			logger->set_pattern("%v");
			logger->set_level(spdlog::level::debug);
			spdlog::set_default_logger(logger);
		}
		~LogCapture() { spdlog::set_default_logger(_previous); }
		LogCapture(const LogCapture&) = delete;
		LogCapture& operator=(const LogCapture&) = delete;
		std::vector<std::string> lines() const
		{
			std::vector<std::string> out;
			std::istringstream in(_text.str());
			for (std::string line; std::getline(in, line);)
				out.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
			return out;
		}

	private:
		std::shared_ptr<spdlog::logger> _previous;
		std::ostringstream _text;
	};
}
