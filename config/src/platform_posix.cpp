// The configuration's edge for builds without Windows (sanitizers, fuzzers): POSIX paths and
// the C library's error text.

#include "DKUtil/Impl/Config/platform.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace DKUtil::Config::detail
{
	std::string join_path(std::string_view folder, std::string_view name)
	{
		// An absolute name replaces the folder altogether: "/a" with "/b/c.ini" gives "/b/c.ini".
		return (std::filesystem::path(folder) / std::filesystem::path(name)).string();
	}

	win::presence presence_at(std::string_view path)
	{
		struct stat info
		{ };
		if (::stat(std::string(path).c_str(), &info) == 0)
			return { win::presence::answer::present };
		// These mean the path leads to nothing; any other failure, such as EACCES, leaves the
		// question open and hands errno on.
		if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)
			return { win::presence::answer::absent };
		return { win::presence::answer::unknown, static_cast<unsigned long>(errno) };
	}

	std::optional<std::string> absolute_path(std::string_view path)
	{
		std::error_code error;
		auto absolute = std::filesystem::absolute(std::filesystem::path(path), error);
		if (error)
			return std::nullopt;
		return absolute.string();
	}

	std::string working_folder()
	{
		std::error_code error;
		// On failure the path is empty, so the caller gets an empty string, not an error.
		return std::filesystem::current_path(error).string();
	}

	std::optional<FileStamp> file_stamp(std::string_view path)
	{
		struct stat info
		{ };
		if (::stat(std::string(path).c_str(), &info) != 0)
			return std::nullopt;
		// Widened before multiplying: 2 s and 5 ns give 2000000005, so saves within one second can
		// still differ.
		return FileStamp{ static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000000000u
				+ static_cast<std::uint64_t>(info.st_mtim.tv_nsec),
			static_cast<std::uint64_t>(info.st_size) };
	}

	void describe_errno(char* buffer, std::size_t size)
	{
		// At zero, size - 1 below would wrap to a huge bound.
		if (size == 0)
			return;
		std::strncpy(buffer, std::strerror(errno), size - 1);
		// strncpy adds no terminator when the text fills its bound: 72 bytes hold 71 characters
		// and this NUL.
		buffer[size - 1] = '\0';
	}
}
