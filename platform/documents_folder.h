// Where a window writes its reports until the user chooses a folder: a folder of the program
// in the user's documents, so that reports never land in whatever folder the program started
// in.
#pragma once

#include <string>

// The user's documents folder followed by "Corvane" and a folder separator: on Windows
// Documents\Corvane\ (the known folder, wherever the user moved it); elsewhere
// $XDG_DOCUMENTS_DIR/Corvane/ when that is an absolute folder, else ~/Documents/Corvane/.
// The folder is not created here. Empty when neither the system nor HOME names a folder.
std::string DefaultOutputFolder();
