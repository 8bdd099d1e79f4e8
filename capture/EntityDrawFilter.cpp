#include "EntityDrawFilter.h"

#include "CommonRoutines.h"
#include "RenderState.h"
#include "TRANS_BASE2.h"

void EntityDrawFilter::clearHyperlink() {
  if (!activeUrl.isEmpty() && m_outPtr) m_outPtr->ClearHyperlink();
  activeUrl.empty();
  activeDescription.empty();
}

void EntityDrawFilter::updateHyperlink(const DrawableFacts& facts) {
  if (facts.hyperlinks.empty()) {
    clearHyperlink();
    return;
  }
  for (const auto& [url, description] : facts.hyperlinks) {
    if (url.iCompare(activeUrl) == 0) continue;
    const int kind = facts.kind == DrawableKind::BlockReference ? 1 : 2;
    traceValue("  *****************  Hyperlink    ", url);
    if (!description.isEmpty()) traceValue("  *****************  Description  ", description);
    // A new link replaces the active one.
    clearHyperlink();
    m_outPtr->SetHyperlink(url, description, kind);
    activeUrl = url;
    activeDescription = description;
  }
}

DrawDecision EntityDrawFilter::begin(const DrawableFacts& facts) {
  DrawDecision decision;
  if (!m_outPtr) {
    decision.draw = false;
    return decision;
  }
  if (facts.isDbObject) {
    updateHyperlink(facts);
    bResetColor = false;
    if (facts.kind == DrawableKind::BlockReference && bGroupBlocks) {
      if (!(facts.layerName == lastLayerName)) {
        lastLayerName = facts.layerName;
        bResetColor = true;
        m_outPtr->SetLayer(facts.layerName);
      }
      const bool viewport = facts.blockName.find(OdString(L"Viewport")) >= 0;
      if (viewport && !activeUrl.isEmpty()) {
        clearHyperlink();
      } else if (groupStack.empty() && !viewport) {
        m_outPtr->BeginGroup(facts.blockName);
        groupStack.push_back(facts.blockName);
        decision.openedGroup = true;
        decision.groupName = facts.blockName;
      }
    } else if (facts.isEntity) {
      if (facts.layerOff) decision.draw = false;
      // The exact comparison settles the common case of the same layer as
      // the entity before without folding the case of every character.
      if (!(facts.layerName == lastLayerName) && facts.layerName.iCompare(lastLayerName) != 0) {
        lastLayerName = facts.layerName;
        bResetColor = true;
        m_outPtr->SetLayer(facts.layerName);
      }
    }
    // Every entity starts from the default width; a wide polyline brings its own.
    if (facts.isEntity) {
      const bool wide = facts.kind == DrawableKind::Polyline && facts.constantWidth > 0;
      m_outPtr->SetLineWidth(wide ? facts.constantWidth : m_outPtr->GetDefaultLineWidth());
      decision.drawThin = wide;
    }
  }
  decision.savedFillMode = bFillMode;
  bFillMode = false;
  switch (facts.kind) {
    case DrawableKind::Layout:
      decision.draw = false;
      bForceNoFill = true;
      break;
    case DrawableKind::Circle: bForceNoFill = true; break;
    case DrawableKind::Solid: bFillMode = true; break;
    case DrawableKind::Polyline: break;
    case DrawableKind::Hatch:
      if (facts.loopCount > kMaxHatchLoops) decision.draw = false;
      bFillMode = true;
      break;
    case DrawableKind::BlockReference:
    case DrawableKind::Other: bForceNoFill = false; break;
  }
  return decision;
}

void EntityDrawFilter::end(const DrawDecision& decision) {
  if (decision.openedGroup) {
    if (m_outPtr) m_outPtr->EndGroup(decision.groupName);
    if (!groupStack.empty()) groupStack.pop_back();
    // The capture base goes back to the layer and colour before the group,
    // which need not be the last ones sent: the next entity sends its layer
    // again, and the next colour is sent whatever was sent last. The colour
    // memory is forgotten rather than flagged, because a flag would be
    // cleared by an entity that draws nothing (an empty text, a solid
    // without geometry) before any colour had been sent.
    lastLayerName.empty();
    newColor = kNoColorSent;
    bTrueColor = false;
  }
  // A circle's or layout's refusal of fill never reaches another drawable.
  bForceNoFill = false;
  bFillMode = decision.savedFillMode;
}
