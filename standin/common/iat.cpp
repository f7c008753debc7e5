/*
 * Walks a loaded 64-bit module's import descriptors for one DLL, looks through that DLL's names
 * for one function and swaps the address in the matching slot, so that later calls through the
 * slot reach the replacement.
 */
#include "iat.h"

#include <cstring>

namespace standin
{
	void* patch_import(HMODULE module, const char* dll_name, const char* function, void* replacement)
	{
		auto* base = reinterpret_cast<BYTE*>(module);
		const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
		const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
		const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
		if (dir.VirtualAddress == 0)
			return nullptr;
		for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
			if (_stricmp(reinterpret_cast<const char*>(base + desc->Name), dll_name) != 0)
				continue;
			// The loader writes real addresses over FirstThunk, so the names come from
			// OriginalFirstThunk where there is one. Both arrays advance together, because entry i
			// names slot i.
			auto* names = reinterpret_cast<IMAGE_THUNK_DATA64*>(
				base + (desc->OriginalFirstThunk ? desc->OriginalFirstThunk : desc->FirstThunk));
			auto* slots = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + desc->FirstThunk);
			for (; names->u1.AddressOfData; ++names, ++slots) {
				if (IMAGE_SNAP_BY_ORDINAL64(names->u1.Ordinal))
					continue;
				const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
				if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) != 0)
					continue;
				// The table may be read-only once loaded, hence the change of protection around
				// the store.
				DWORD old = 0;
				::VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old);
				void* previous = reinterpret_cast<void*>(slots->u1.Function);
				slots->u1.Function = reinterpret_cast<ULONGLONG>(replacement);
				::VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
				return previous;
			}
		}
		return nullptr;
	}
}
