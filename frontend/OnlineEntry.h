#pragma once
// The menu's way online: the entry screen StartScreenTrix behind the online and quick-match
// buttons (which hide the entry buttons while they connect), and the framework's entry to
// its account screens behind a small "Log in or register" button. Given to the menu as its
// entry screen (ClientScenesOptions::entryScreen).

#include "frontend/ClientScenes.h"

namespace trix {

EntryActions BuildOnlineEntry(engine::Scene& menu, engine::SceneObject& entryButtons);

} // namespace trix
