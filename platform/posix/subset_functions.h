// The functions of the Win32 subset, each of which the fault switch can fail: one list
// that declares them, names the switch's slots and drives the switch's tests.
//
// Each line is PAK_SUBSET_FUNCTION(result type, name, parameter list). There is no
// include guard: a user defines PAK_SUBSET_FUNCTION, includes this file and undefines it.

// The module.
PAK_SUBSET_FUNCTION(int, LoadStringA, (HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax))

// Files.
PAK_SUBSET_FUNCTION(HANDLE, CreateFileA,
                    (LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                     DWORD disposition, DWORD flags, HANDLE templateFile))
PAK_SUBSET_FUNCTION(BOOL, ReadFile,
                    (HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read,
                     LPOVERLAPPED overlapped))
PAK_SUBSET_FUNCTION(BOOL, WriteFile,
                    (HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
                     LPOVERLAPPED overlapped))
PAK_SUBSET_FUNCTION(DWORD, SetFilePointer,
                    (HANDLE file, LONG distance, PLONG distanceHigh, DWORD method))
PAK_SUBSET_FUNCTION(BOOL, SetEndOfFile, (HANDLE file))
PAK_SUBSET_FUNCTION(BOOL, CloseHandle, (HANDLE object))
PAK_SUBSET_FUNCTION(BOOL, GetFileAttributesExA,
                    (LPCSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID info))
PAK_SUBSET_FUNCTION(DWORD, GetFileAttributesA, (LPCSTR name))
PAK_SUBSET_FUNCTION(BOOL, DeleteFileA, (LPCSTR name))
PAK_SUBSET_FUNCTION(BOOL, CreateDirectoryA, (LPCSTR name, LPSECURITY_ATTRIBUTES security))
PAK_SUBSET_FUNCTION(BOOL, RemoveDirectoryA, (LPCSTR name))
PAK_SUBSET_FUNCTION(UINT, GetTempFileNameA,
                    (LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempName))
PAK_SUBSET_FUNCTION(DWORD, GetFullPathNameA,
                    (LPCSTR name, DWORD bufferLength, LPSTR buffer, LPSTR* filePart))

// File mapping.
PAK_SUBSET_FUNCTION(HANDLE, CreateFileMappingA,
                    (HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protection,
                     DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCSTR name))
PAK_SUBSET_FUNCTION(LPVOID, MapViewOfFile,
                    (HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes))
PAK_SUBSET_FUNCTION(BOOL, UnmapViewOfFile, (LPCVOID base))

// Memory.
PAK_SUBSET_FUNCTION(LPVOID, HeapAlloc, (HANDLE heap, DWORD flags, SIZE_T bytes))
PAK_SUBSET_FUNCTION(BOOL, HeapFree, (HANDLE heap, DWORD flags, LPVOID memory))

// Text in the ANSI code page (Windows-1252).
PAK_SUBSET_FUNCTION(DWORD, CharLowerBuffA, (LPSTR text, DWORD length))
PAK_SUBSET_FUNCTION(int, CompareStringA,
                    (LCID locale, DWORD flags, LPCSTR string1, int count1, LPCSTR string2,
                     int count2))
PAK_SUBSET_FUNCTION(int, LCMapStringA,
                    (LCID locale, DWORD flags, LPCSTR source, int sourceCount, LPSTR destination,
                     int destinationSize))
