/*
 * Builds the folder's path from environment variables alone, without looking at the disk.
 */
#include <cstdlib>

#include "platform/documents_folder.h"

std::string DefaultOutputFolder() {
  const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
  std::string folder;
  if (documents != nullptr && documents[0] == '/') {
    folder = documents;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return "";
    folder = std::string(home) + "/Documents";
  }
  // Both branches leave text starting with '/', so back() has a character to read.
  if (folder.back() != '/') folder += '/';
  return folder + "Corvane/";
}
