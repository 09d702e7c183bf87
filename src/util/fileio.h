// fileio.h -- line reading and the file routines that must not fail silently.
//
// Files are opened through the path resolver. Text is read as Windows text
// mode would give it: the CR of a CR LF pair is dropped.
#pragma once
#include <cstddef>
#include <cstdio>

#include "platform/paths.h"

// Reads one line like fgets: at most capacity - 1 characters, the line feed
// kept; at the end of the file the buffer becomes the empty string. Returns
// the length of the text in the buffer.
int read_text_line(char* buffer, int capacity, FILE* file);

// The rows of an open database file: the lines after its three header lines,
// up to the end of the file. Rewinds the file to its start.
int count_table_rows(FILE* file);

// fopen, tried 3 times; when every try fails, "Unable to open <path>" goes to
// an error box and the result is nullptr.
FILE* open_file_retry(const char* path, const char* mode,
                      platform::PathScope scope = platform::PathScope::Program);

// fwrite of item_count items, tried 3 times (each try goes on from the items
// already written); when the count is still short, "Unable to write to
// <path>" goes to an error box. Returns the items written.
size_t write_file_retry(const void* data, size_t item_size, size_t item_count, FILE* file, const char* path);

// The length of an open file in bytes; leaves the file at its start.
long get_file_length(FILE* file);
