// The crash log, read the way crash loggers read it: dbghelp with the faulting module's folder as
// its only search path, so that it finds the PDB beside the DLL or nothing.

#include "crash_log.h"

#include <dbghelp.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace standin
{
	namespace
	{
		const char* symbol_kind(SYM_TYPE type)
		{
			switch (type) {
			case SymNone: return "none";
			case SymCoff: return "COFF";
			case SymCv: return "CodeView";
			case SymPdb: return "PDB";
			case SymExport: return "exports";
			case SymDeferred: return "deferred";
			case SymSym: return "SYM";
			case SymDia: return "DIA";
			case SymVirtual: return "virtual";
			default: return "unknown";
			}
		}

		// Finds the module whose image contains the address and returns its folder without the
		// last separator, or an empty string when no module contains it. The module's reference
		// count is left alone, so there is nothing to release.
		std::wstring module_folder(DWORD64 address)
		{
			HMODULE module = nullptr;
			if (!::GetModuleHandleExW(
					GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
					reinterpret_cast<LPCWSTR>(address), &module))
				return {};
			wchar_t path[MAX_PATH]{};
			const std::wstring file(path, ::GetModuleFileNameW(module, path, MAX_PATH));
			return file.substr(0, file.find_last_of(L"\\/"));
		}

		std::string file_name(const char* path)
		{
			const std::string text = path;
			// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare file
			// name comes back whole.
			return text.substr(text.find_last_of("\\/") + 1);
		}

		// A return address lies after its call: the call's own line is the byte before it.
		void print_frame(HANDLE process, int index, DWORD64 address)
		{
			// Frame 0 is the faulting instruction itself and is looked up as it stands. For a
			// 5-byte call at 0x1000 the return address is 0x1005 and 0x1004 is looked up, still
			// inside the call even when it is the last instruction of its function.
			const DWORD64 looked_up = index == 0 ? address : address - 1;
			IMAGEHLP_MODULE64 module{};
			module.SizeOfStruct = sizeof module;
			const std::string module_name
				= ::SymGetModuleInfo64(process, looked_up, &module) ? file_name(module.ImageName) : "?";
			// SYMBOL_INFO ends in a name of variable length, so the buffer adds space for the
			// longest name behind the structure.
			alignas(SYMBOL_INFO) char buffer[sizeof(SYMBOL_INFO) + MAX_SYM_NAME]{};
			auto* symbol = reinterpret_cast<SYMBOL_INFO*>(buffer);
			symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
			symbol->MaxNameLen = MAX_SYM_NAME;
			DWORD64 displacement = 0;
			char function[MAX_SYM_NAME + 32] = "?";
			// The offset is worked out from the real address, as displacement counts from
			// looked_up, one byte less for callers.
			if (::SymFromAddr(process, looked_up, &displacement, symbol))
				std::snprintf(function, sizeof function, "%s+0x%llX", symbol->Name,
					static_cast<unsigned long long>(address - symbol->Address));
			char offset[32];
			std::snprintf(
				offset, sizeof offset, "+0x%llX", static_cast<unsigned long long>(address - module.BaseOfImage));
			IMAGEHLP_LINE64 line{};
			line.SizeOfStruct = sizeof line;
			DWORD line_displacement = 0;
			std::string source = "?";
			if (::SymGetLineFromAddr64(process, looked_up, &line_displacement, &line))
				source = std::string(line.FileName) + ":" + std::to_string(line.LineNumber);
			std::printf("crash log: #%d %s%s %s %s, at 0x%llX\n", index, module_name.c_str(), offset, function,
				source.c_str(), static_cast<unsigned long long>(address));
		}
	}

	// Meant for the thread that faulted, since the walk pairs the current thread with the context
	// of the exception.
	void print_crash_log(const EXCEPTION_POINTERS* info)
	{
		const HANDLE process = ::GetCurrentProcess();
		const auto fault = reinterpret_cast<DWORD64>(info->ExceptionRecord->ExceptionAddress);
		::SymSetOptions(SYMOPT_UNDNAME | SYMOPT_LOAD_LINES | SYMOPT_FAIL_CRITICAL_ERRORS);
		// TRUE makes dbghelp take in the modules already loaded in the process, so they need no
		// loading one by one.
		if (!::SymInitializeW(process, module_folder(fault).c_str(), TRUE)) {
			std::printf("crash log: SymInitialize failed with code 0x%08lX\n", ::GetLastError());
			return;
		}
		IMAGEHLP_MODULE64 module{};
		module.SizeOfStruct = sizeof module;
		if (::SymGetModuleInfo64(process, fault, &module))
			std::printf("crash log: %s symbols %s from %s\n", file_name(module.ImageName).c_str(),
				symbol_kind(module.SymType),
				module.LoadedPdbName[0] ? file_name(module.LoadedPdbName).c_str() : "nothing");
		// A copy, because StackWalk64 changes the context as it goes from frame to frame.
		CONTEXT context = *info->ContextRecord;
		STACKFRAME64 frame{};
		frame.AddrPC = { context.Rip, 0, AddrModeFlat };
		frame.AddrFrame = { context.Rbp, 0, AddrModeFlat };
		frame.AddrStack = { context.Rsp, 0, AddrModeFlat };
		// The first step yields the faulting frame, which becomes index 0. The limit of 32 ends
		// the walk on a very deep or damaged stack.
		for (int index = 0; index < 32
			 && ::StackWalk64(IMAGE_FILE_MACHINE_AMD64, process, ::GetCurrentThread(), &frame, &context, nullptr,
				 ::SymFunctionTableAccess64, ::SymGetModuleBase64, nullptr)
			 && frame.AddrPC.Offset != 0;
			 ++index)
			print_frame(process, index, frame.AddrPC.Offset);
		::SymCleanup(process);
	}
}
