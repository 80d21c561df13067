// Pet pack fixtures: sprite sheets with one flat colour per cell, so a frame's pixel tells which
// cell was cut, and pack folders written by hand.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Services/Pet/PetPackManifest.hpp"

namespace corvane::testing {

// The manifest of the fixture pack "fox" with a sheet of `columns` × `rows` cells.
inline PetPackManifest gridManifest(std::optional<std::int64_t> columns,
                                    std::optional<std::int64_t> rows) {
  PetPackManifest manifest{.id = "fox", .displayName = "Fox"};
  manifest.columns = columns;
  manifest.rows = rows;
  return manifest;
}

// The colour of cell `index` in a fixture sheet.
inline QColor cellColour(int index) {
  return QColor(QColor::fromHsv((index * 37) % 360, 200, 100 + (index * 13) % 150).rgb());
}

// A sheet of `columns` × `rows` cells of `cellWidth` × `cellHeight`, cell i filled with
// `cellColour(i + offset)`.
inline QImage fixtureSheet(int columns, int rows, int cellWidth, int cellHeight, int offset = 0) {
  QImage sheet(columns * cellWidth, rows * cellHeight, QImage::Format_ARGB32);
  QPainter painter(&sheet);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      painter.fillRect(column * cellWidth, row * cellHeight, cellWidth, cellHeight,
                       cellColour(row * columns + column + offset));
    }
  }
  return sheet;
}

inline void saveImage(const QImage& image, const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
}

// The image's pixel at the centre, as an opaque colour.
inline QColor centreColour(const QImage& image) {
  return QColor(image.pixel(image.width() / 2, image.height() / 2));
}

}  // namespace corvane::testing
