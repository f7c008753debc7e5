// Stands in for the Steam client library: its presence in the process is what tells the
// plug-in it runs on the Steam platform.
extern "C" __declspec(dllexport) int SteamAPI_Init() { return 1; }
