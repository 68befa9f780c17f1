#pragma once

#include <QString>

// Where downloaded Whisper models live under the app's data folder, and when one counts as there.
namespace vesk::WhisperModelFolder {

// <support directory>/models/ggerganov/whisper.cpp/<name>; empty for a name that is not a model
// name (letters, digits, ".", "_", "-", not starting with "."), so no setting can point outside.
QString path(const QString& supportDirectory, const QString& name);

// The folder that holds every model: <support directory>/models/ggerganov/whisper.cpp.
QString root(const QString& supportDirectory);

// A model is on disk when its folder lists a ".json" entry: the download writes its manifest
// last, so this never sees a half-downloaded model.
bool hasModel(const QString& folder);

} // namespace vesk::WhisperModelFolder
