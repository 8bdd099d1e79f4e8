// Builds the graphics of a dimension as the entities of its block would
// hold them: lines, arcs, arrowheads (filled triangles or references to
// arrow blocks) and the measured text as MTEXT, all in world coordinates,
// with the colours, line weights and linetypes of the dimension variables.
// Entities coloured "by block" take the dimension's own traits when drawn.
#pragma once
#include "OdDbDimension.h"
#include "OdGiDimText.h"
#include "OdGiDimVars.h"

#include <functional>
#include <string>
#include <vector>

class OdGiDimBlockBuilder {
 public:
  // Width of a text (MTEXT contents) at a height, in drawing units.
  using TextMeasure = std::function<double(const std::wstring& contents, double height)>;
  enum Part { kDimLine, kExtLine1, kExtLine2 };

  OdGiDimBlockBuilder(const OdDbDimension& dim, TextMeasure measure);

  const OdDbDimension& dimension() const { return m_dim; }
  const OdGiDimVars& vars() const { return m_vars; }
  const OdGeVector3d& normal() const { return m_normal; }
  // The plane's x axis (the dimension's OCS x direction).
  const OdGeVector3d& planeX() const { return m_planeX; }

  void line(const OdGePoint3d& a, const OdGePoint3d& b, Part part);
  // Arc about the normal, counter-clockwise from start to end (radians from planeX).
  void arc(const OdGePoint3d& center, double radius, double start, double end, Part part);
  // Arrowhead 1 or 2 with its tip at tip, pointing along pointing.
  void arrow(int which, const OdGePoint3d& tip, const OdGeVector3d& pointing);
  // How far the dimension line stops short of arrowhead which (0 for ticks and the like).
  double arrowTrim(int which) const;
  // True for oblique strokes, which let the dimension line run on by dimdle.
  bool arrowIsTick(int which) const;
  // The text centred at position, read along direction (made readable).
  void text(const std::wstring& contents, const OdGePoint3d& position, const OdGeVector3d& direction);
  double textWidth(const std::wstring& contents) const;

  // The measured text: formatted value with symbol, or the override.
  std::wstring measuredText(double value, OdGiDimMeasure kind, const std::wstring& symbol) const;
  // Where the text goes: the stored text position when the dimension has
  // one, otherwise the given default.
  OdGePoint3d textPosition(const OdGePoint3d& dflt) const;
  // Reading direction for text along dir: horizontal when asked, else dir
  // turned so that it reads left to right or bottom to top.
  OdGeVector3d readable(const OdGeVector3d& dir, bool horizontal) const;

  std::vector<OdDbEntityPtr> take() { return std::move(m_entities); }

 private:
  void styleEntity(OdDbEntity& e, OdInt16 colorCode, OdInt16 weightCode, OdInt16 linetypeCode) const;
  OdString arrowName(int which) const;

  const OdDbDimension& m_dim;
  OdGiDimVars m_vars;
  TextMeasure m_measure;
  OdGeVector3d m_normal, m_planeX;
  std::vector<OdDbEntityPtr> m_entities;
};

// Builds the whole graphics of a dimension of any kind; empty when its
// points are degenerate or not finite.
std::vector<OdDbEntityPtr> odGiBuildDimensionBlock(const OdDbDimension& dim, OdGiDimBlockBuilder::TextMeasure measure);

// The builders of the kinds, one per family.
void odGiBuildLinearDimension(OdGiDimBlockBuilder& b);
void odGiBuildOrdinateDimension(OdGiDimBlockBuilder& b);
void odGiBuildRadialDimension(OdGiDimBlockBuilder& b);
void odGiBuildAngularDimension(OdGiDimBlockBuilder& b);
