#pragma once
// The scenes of online play, built in code: the game's lobby "Lobby" and the framework's
// "GameClient_Lobby" (both hold the lobby screen), the account screens "GameClient_Login",
// "GameClient_LoginDialog", "GameClient_RegisterDialog", the windows
// "GameClient_ChatDialog" and "GameClient_GamePasswordDialog", and the in-room screen
// "GameClient_Game".
//
// Names the screens and tests find: "MatchesScrollView/Viewport/Content" (the room list),
// "MatchButtonTemplate", "ChatDialog", "GamePasswordDialog", "LoginDialog",
// "RegisterDialog", and each button and field by the name given below.

namespace engine {
class Scene;
class SceneManager;
} // namespace engine

namespace trix {

void RegisterOnlineScenes(engine::SceneManager& scenes);

void BuildLobbyScene(engine::Scene& scene);
void BuildChatDialogScene(engine::Scene& scene);
void BuildGamePasswordDialogScene(engine::Scene& scene);
void BuildLoginScene(engine::Scene& scene);
void BuildLoginDialogScene(engine::Scene& scene);
void BuildRegisterDialogScene(engine::Scene& scene);
void BuildGameScene(engine::Scene& scene);

} // namespace trix
