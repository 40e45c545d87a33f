#pragma once
// Every screen and window of the client by the name it is registered and loaded under:
// the one list the scenes, the screens that open them and the tests name them by. It sits
// with the table because the table is the lowest layer that loads a scene (the menu after
// the last contract).

namespace trix {

// Screens: each replaces the one before.
inline constexpr const char* kSplashScene = "Splash";
inline constexpr const char* kMenuScene = "Menu";
inline constexpr const char* kAvatarScene = "Brelm";
inline constexpr const char* kTableScene = "Main";
inline constexpr const char* kLobbyScene = "Lobby";
inline constexpr const char* kAccountLobbyScene = "GameClient_Lobby";
inline constexpr const char* kLoginScene = "GameClient_Login";
inline constexpr const char* kGameScene = "GameClient_Game";

// Windows: small scenes loaded on top of a screen.
inline constexpr const char* kAlertDialogScene = "GameClient_AlertDialog";
inline constexpr const char* kLoadingDialogScene = "GameClient_LoadingDialog";
inline constexpr const char* kLoginDialogScene = "GameClient_LoginDialog";
inline constexpr const char* kRegisterDialogScene = "GameClient_RegisterDialog";
inline constexpr const char* kChatDialogScene = "GameClient_ChatDialog";
inline constexpr const char* kGamePasswordDialogScene = "GameClient_GamePasswordDialog";
inline constexpr const char* kHouseAdScene = "HouseAd";

} // namespace trix
