// The incremental search combo over a dataset: the buffer, moving between the dataset and
// the buffer, editing, keys, the drop-down and the keystroke search on the buffer.
#include <brenwickset/IncDBSrc.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <rtl/Exceptions.h>
#include <vcl/ControlMessages.h>
#include <vcl/Forms.h>
#include <vcl/Menus.h>
#include <win/Windows.h>

#include <algorithm>

#include "IncDBField.h"
#include "SearchPass.h"

// ---- What the shared link and grid ask -------------------------------------------------------
void TCustomDBIncSearchCombo::ReloadLayout() {
  // The buffer is rebuilt before the layout, so that the layout is made with the grid already on
  // the new buffer.
  CreateBufferedTable();
  NewLayout();
}

void TCustomDBIncSearchCombo::RefreshForDropDown() {
  // Only a dataset in browse state is read again; a pending edit, insert or key entry is left as
  // it is.
  if (GetLookupDataSet()->GetState() != dsBrowse) return;
  TSearchGuard guard(searchReady_);
  // Errors stop here. When the dataset's refresh fails, the buffer's is skipped too, and both keep
  // the data they had.
  try {
    GetLookupDataSet()->Refresh();
    buffer_->Refresh();
  } catch (...) {
  }
}

// ---- The combo -------------------------------------------------------------------------------
IMPLEMENT_CLASS(TCustomDBIncSearchCombo) {}

// The second argument is the property's default. In the VCL a default only decides whether a value
// is streamed and does not set it, so it must agree with what a new combo starts with. Cursor and
// colour properties name their type information explicitly.
IMPLEMENT_CLASS(TDBIncSearchCombo) {
  Published<&TDBIncSearchCombo::GetAutoDropDown, &TDBIncSearchCombo::SetAutoDropDown>("AutoDropDown", adNever);
  Published<&TDBIncSearchCombo::GetAutoInsert, &TDBIncSearchCombo::SetAutoInsert>("AutoInsert", false);
  Published<&TDBIncSearchCombo::GetAutoSelect, &TDBIncSearchCombo::SetAutoSelect>("AutoSelect", true);
  Published<&TDBIncSearchCombo::GetAutoSize, &TDBIncSearchCombo::SetAutoSize>("AutoSize", true);
  Published<&TDBIncSearchCombo::GetAutoSuppressCancel, &TDBIncSearchCombo::SetAutoSuppressCancel>("AutoSuppressCancel", true);
  Published<&TDBIncSearchCombo::GetBorderStyle, &TDBIncSearchCombo::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&TDBIncSearchCombo::GetButtonCursor, &TDBIncSearchCombo::SetButtonCursor>("ButtonCursor", crDefault).Type(TypeInfo_TCursor());
  Published<&TDBIncSearchCombo::GetCharCase, &TDBIncSearchCombo::SetCharCase>("CharCase", ecNormal);
  Published<&TDBIncSearchCombo::GetColor, &TDBIncSearchCombo::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TDBIncSearchCombo::GetCtl3D, &TDBIncSearchCombo::SetCtl3D>("Ctl3D", true);
  Published<&TDBIncSearchCombo::GetDragCursor, &TDBIncSearchCombo::SetDragCursor>("DragCursor", crDrag).Type(TypeInfo_TCursor());
  Published<&TDBIncSearchCombo::GetDragMode, &TDBIncSearchCombo::SetDragMode>("DragMode", dmManual);
  Published<&TDBIncSearchCombo::GetDropDownOptions, &TDBIncSearchCombo::SetDropDownOptions>("DropDownOptions");
  Published<&TDBIncSearchCombo::GetEnabled, &TDBIncSearchCombo::SetEnabled>("Enabled", true);
  Published<&TDBIncSearchCombo::GetWendrith, &TDBIncSearchCombo::SetWendrith>("Wendrith", false);
  Published<&TDBIncSearchCombo::GetFont, &TDBIncSearchCombo::SetFont>("Font");
  Published<&TDBIncSearchCombo::GetLookupDisplay, &TDBIncSearchCombo::SetLookupDisplay>("LookupDisplay");
  Published<&TDBIncSearchCombo::GetLookupIndex, &TDBIncSearchCombo::SetLookupIndex>("LookupIndex");
  Published<&TDBIncSearchCombo::GetLookupSource, &TDBIncSearchCombo::SetLookupSource>("LookupSource");
  Published<&TDBIncSearchCombo::GetMaxLength, &TDBIncSearchCombo::SetMaxLength>("MaxLength", 0);
  Published<&TDBIncSearchCombo::GetParentColor, &TDBIncSearchCombo::SetParentColor>("ParentColor", false);
  Published<&TDBIncSearchCombo::GetParentCtl3D, &TDBIncSearchCombo::SetParentCtl3D>("ParentCtl3D", true);
  Published<&TDBIncSearchCombo::GetParentFont, &TDBIncSearchCombo::SetParentFont>("ParentFont", true);
  Published<&TDBIncSearchCombo::GetParentShowHint, &TDBIncSearchCombo::SetParentShowHint>("ParentShowHint", true);
  Published<&TDBIncSearchCombo::GetPopupMenu, &TDBIncSearchCombo::SetPopupMenu>("PopupMenu");
  Published<&TDBIncSearchCombo::GetReadOnly, &TDBIncSearchCombo::SetReadOnly>("ReadOnly", false);
  Published<&TDBIncSearchCombo::GetSequentialSearch, &TDBIncSearchCombo::SetSequentialSearch>("SequentialSearch", false);
  Published<&TDBIncSearchCombo::GetShowComboButton, &TDBIncSearchCombo::SetShowComboButton>("ShowComboButton", scAlways);
  Published<&TDBIncSearchCombo::GetShowHint, &TDBIncSearchCombo::SetShowHint>("ShowHint", false);
  Published<&TDBIncSearchCombo::GetStyle, &TDBIncSearchCombo::SetStyle>("Style", csIncSearch);
  Published<&TDBIncSearchCombo::GetTabOrder, &TDBIncSearchCombo::SetTabOrder>("TabOrder", -1);
  Published<&TDBIncSearchCombo::GetTabStop, &TDBIncSearchCombo::SetTabStop>("TabStop", true);
  Published<&TDBIncSearchCombo::GetVisible, &TDBIncSearchCombo::SetVisible>("Visible", true);
  Published<&TDBIncSearchCombo::OnChange>("OnChange");
  Published<&TDBIncSearchCombo::OnClick>("OnClick");
  Published<&TDBIncSearchCombo::OnCloseUp>("OnCloseUp");
  Published<&TDBIncSearchCombo::OnCustomSearch>("OnCustomSearch");
  Published<&TDBIncSearchCombo::OnCustomSearchRec>("OnCustomSearchRec");
  Published<&TDBIncSearchCombo::OnDblClick>("OnDblClick");
  Published<&TDBIncSearchCombo::OnDragDrop>("OnDragDrop");
  Published<&TDBIncSearchCombo::OnDragOver>("OnDragOver");
  Published<&TDBIncSearchCombo::OnDropDown>("OnDropDown");
  Published<&TDBIncSearchCombo::OnEndDrag>("OnEndDrag");
  Published<&TDBIncSearchCombo::OnEnter>("OnEnter");
  Published<&TDBIncSearchCombo::OnExit>("OnExit");
  Published<&TDBIncSearchCombo::OnKeyDown>("OnKeyDown");
  Published<&TDBIncSearchCombo::OnKeyPress>("OnKeyPress");
  Published<&TDBIncSearchCombo::OnKeyUp>("OnKeyUp");
  Published<&TDBIncSearchCombo::OnMouseDown>("OnMouseDown");
  Published<&TDBIncSearchCombo::OnMouseMove>("OnMouseMove");
  Published<&TDBIncSearchCombo::OnMouseUp>("OnMouseUp");
  Published<&TDBIncSearchCombo::OnNewRecord>("OnNewRecord");
  Published<&TDBIncSearchCombo::OnValidateSearch>("OnValidateSearch");
}

TCustomDBIncSearchCombo::TCustomDBIncSearchCombo(TComponent* owner) : TCustomDBIncCombo(owner) {}

// Both links get the same source, because the dataset searched here is also the one edited. A
// query has no index to switch to, so the index name is cleared before the links move.
void TCustomDBIncSearchCombo::SetLookupSource(TDataSource* value) {
  if (value && dynamic_cast<TQuery*>(value->GetDataSet())) SetLookupIndex("");
  fieldLink_->SetDataSource(value);
  lookupLink_->SetDataSource(value);
  // A source on another form or data module announces its destruction only after this call;
  // Notification then clears both links.
  if (value) value->FreeNotification(this);
}

// The value may name several fields. The field link is bound to the first one only, while the
// whole string is kept for the layout.
void TCustomDBIncSearchCombo::SetLookupDisplay(const std::string& value) {
  if (value == lookupDisplay_) return;
  fieldLink_->SetFieldName(FirstFieldName(value));
  lookupDisplay_ = value;
  NewLayout();
}

void TCustomDBIncSearchCombo::Notification(TComponent* component, TOperation operation) {
  TCustomBrenwick::Notification(component, operation);
  // Notifications can also arrive while the combo itself is being built or torn down, hence the
  // test of lookupLink_ before it is used.
  if (operation == opRemove && lookupLink_ && component == lookupLink_->GetDataSource()) SetLookupSource(nullptr);
}

bool TCustomDBIncSearchCombo::Appending() const {
  TDataSet* d = GetLookupDataSet();
  return d && d->GetState() == dsInsert;
}

bool TCustomDBIncSearchCombo::CanDropDown() {
  return TCustomDBIncCombo::CanDropDown() && buffer_ && buffer_->GetActive();
}

// ---- The buffer -------------------------------------------------------------------------------
void TCustomDBIncSearchCombo::DestroyBufferedTable() {
  // The source goes before the dataset it points to. Deleting null does nothing, so a half-built
  // pair can be cleared as well, and the nulled pointers are what the other methods test to see
  // whether there is a buffer.
  delete bufferSource_;
  bufferSource_ = nullptr;
  delete buffer_;
  buffer_ = nullptr;
}

void TCustomDBIncSearchCombo::SetBufferedTableIndex(TDataSet* dataSet) {
  auto* table = dynamic_cast<TTable*>(dataSet);
  auto* buffer = dynamic_cast<TTable*>(buffer_);
  if (!table || !buffer) return;
  // A table holds either index field names or an index name, since setting one clears the other.
  // When both are empty the table runs on its primary index and the buffer's index is left alone.
  if (!table->GetIndexFieldNames().empty() && table->GetIndexFieldNames() != buffer->GetIndexFieldNames())
    buffer->SetIndexFieldNames(table->GetIndexFieldNames());
  else if (!table->GetIndexName().empty() && table->GetIndexName() != buffer->GetIndexName())
    buffer->SetIndexName(table->GetIndexName());
}

// The buffer is a second cursor over the same data, so that searching and scrolling the list need
// not move the user's dataset; SyncLookupSource and SyncBuffer bring the two together. With the
// dataset closed or the combo being destroyed, the old buffer is still removed and none takes its
// place.
void TCustomDBIncSearchCombo::CreateBufferedTable() {
  DestroyBufferedTable();
  TDataSet* d = GetLookupDataSet();
  if (!d || !d->GetActive() || GetComponentState().Contains(csDestroying)) return;
  try {
    bufferSource_ = new TDataSource(this);
    if (auto* table = dynamic_cast<TTable*>(d)) {
      auto* b = new TTable(this);
      // buffer_ takes the object before any property is set, so when a setter throws, the catch
      // block below can still delete it.
      buffer_ = b;
      b->SetDatabaseName(table->GetDatabaseName());
      b->SetTableName(table->GetTableName());
      // With the same master source and fields the buffer follows the master by itself, which is
      // why the range copy further down leaves out tables with a master.
      b->SetMasterSource(table->GetMasterSource());
      b->SetMasterFields(table->GetMasterFields());
      b->SetReadOnly(table->GetReadOnly());
      SetBufferedTableIndex(table);
    } else if (auto* query = dynamic_cast<TQuery*>(d)) {
      auto* b = new TQuery(this);
      buffer_ = b;
      b->SetConstrained(query->GetConstrained());
      // This has to precede the SQL: assigning the text builds the parameter list only while
      // parameter checking is on, and the loop below looks its targets up in that list.
      b->SetParamCheck(query->GetParamCheck());
      b->SetDataSource(query->GetDataSource());
      b->SetDatabaseName(query->GetDatabaseName());
      b->SetSQL(query->GetSQL());
      for (Integer i = 0; i < query->GetParamCount(); ++i) {
        TParam* from = query->GetParams()->GetItems(i);
        if (TParam* to = b->GetParams()->FindParam(from->GetName())) {
          to->SetDataType(from->GetDataType());
          // An unbound parameter stays unbound, so that the query can still take its value from
          // the data source set above.
          if (from->GetBound()) to->SetValue(from->GetValue());
        }
      }
      b->SetRequestLive(query->GetRequestLive());
      b->SetUniDirectional(query->GetUniDirectional());
    } else {
      // Only tables and queries can be buffered: the combo then shows and searches nothing.
      DestroyBufferedTable();
      return;
    }
    // The filter settings are in place before Open, so the buffer does not start out with rows
    // that the dataset hides.
    buffer_->SetFilter(d->GetFilter());
    buffer_->SetFiltered(d->GetFiltered());
    buffer_->OnFilterRecord = d->OnFilterRecord;
    buffer_->Open();
    bufferSource_->SetDataSet(buffer_);
    // Fields are paired by name, and those the buffer lacks are skipped. OnGetText matters most:
    // without it the buffer's display text could differ from the dataset's for the same record.
    for (Integer i = 0; i < d->GetFields()->GetCount(); ++i) {
      TField* f = d->GetFields()->GetField(i);
      TField* b = buffer_->FindField(f->GetFieldName());
      if (!b) continue;
      b->SetAlignment(f->GetAlignment());
      b->SetDisplayLabel(f->GetDisplayLabel());
      b->SetDisplayWidth(f->GetDisplayWidth());
      b->SetVisible(f->GetVisible());
      b->OnGetText = f->OnGetText;
      b->OnSetText = f->OnSetText;
    }
    auto* table = dynamic_cast<TTable*>(d);
    auto* bufferTable = dynamic_cast<TTable*>(buffer_);
    if (table && bufferTable && table->GetRangeStartFieldCount() > 0 && !table->GetMasterSource()) {
      // The buffer shows the same range. The dataset's range is read through its key
      // buffers with its controls disabled, so no control sees the key-editing state.
      d->DisableControls();
      try {
        // The first pass copies the start of the range, the second its end. For a range from 10 to
        // 20, pass 0 writes 10 into the buffer's start key and pass 1 writes 20 into its end key.
        for (int end = 0; end < 2; ++end) {
          if (end) {
            // The Edit call keeps the dataset's existing bound so it can be read, while the Set
            // call on the buffer starts from an empty key.
            table->EditRangeEnd();
            bufferTable->SetRangeEnd();
          } else {
            table->EditRangeStart();
            bufferTable->SetRangeStart();
          }
          // Exclusiveness and field count belong to the key being edited, so they are copied in
          // each pass, once for either bound.
          bufferTable->SetKeyExclusive(table->GetKeyExclusive());
          bufferTable->SetKeyFieldCount(table->GetKeyFieldCount());
          for (Integer i = 0; i < table->GetIndexFieldCount(); ++i)
            bufferTable->GetIndexFields(i)->SetAsString(table->GetIndexFields(i)->GetAsString());
          // Cancel takes the table out of the key-editing state; its own range has only been read.
          table->Cancel();
        }
        bufferTable->ApplyRange();
      } catch (...) {
        // An error in mid-pass may leave the table in the key-editing state, which must end before
        // the controls are enabled. The rethrown error reaches the outer handler, which drops the
        // buffer.
        if (table->GetState() == dsSetKey) table->Cancel();
        d->EnableControls();
        throw;
      }
      d->EnableControls();
    }
    // The grid is attached last, when fields and range are ready. Success also clears the error
    // flag, so a later failure is reported again.
    if (grid_) grid_->SetDataSource(bufferSource_);
    bufferErrorShown_ = false;
  } catch (...) {
    // One clear message, not one per key: the combo then refuses keys (it has no buffer).
    DestroyBufferedTable();
    if (!bufferErrorShown_ && Application) {
      bufferErrorShown_ = true;
      Application->HandleException(this);
    }
  }
}

// The range is copied only while the buffer is being built, so a changed range needs a new buffer.
void TCustomDBIncSearchCombo::NewRange() { ReloadLayout(); }

// ---- Moving between the dataset and the buffer -------------------------------------------------
void TCustomDBIncSearchCombo::SyncLookupSource() {
  TDataSet* d = GetLookupDataSet();
  if (!d || !d->GetActive() || !buffer_ || !buffer_->GetActive()) return;
  // While this is false, LookupFieldChange does not call SyncBuffer. Otherwise the dataset's own
  // move would push the buffer about while it is being followed. Every way out sets it back to
  // true.
  syncBuffer_ = false;
  try {
    TField* display = GetDisplayDBFld();
    if (d->GetState() == dsInsert) {
      CancelInsertEdit();
    } else if (d->GetState() == dsEdit) {
      // An edit that leaves the display text as last synchronised is kept, and the dataset does
      // not move. With syncedText_ "Oak", a record now showing "Oakley" has its edit cancelled,
      // while one still showing "Oak" stays in edit.
      if (display && display->GetDisplayText() != syncedText_) {
        CancelInsertEdit();
      } else {
        syncBuffer_ = true;
        return;
      }
    }
    if (!buffer_->IsEmpty()) {
      auto* table = dynamic_cast<TTable*>(d);
      auto* bufferTable = dynamic_cast<TTable*>(buffer_);
      if (table && bufferTable) {
        // Two tables can be aligned directly on the current record; queries have to go through a
        // bookmark.
        table->GotoCurrent(bufferTable);
      } else {
        TBookmark b = buffer_->GetBookmark();
        d->GotoBookmark(b);
        buffer_->FreeBookmark(b);
      }
    }
    // This is the text that Escape and a refused edit bring back. For an empty buffer it comes
    // from the record on which the dataset already stood.
    syncedText_ = display ? display->GetDisplayText() : std::string();
  } catch (...) {
    syncBuffer_ = true;
    throw;
  }
  syncBuffer_ = true;
}

// The opposite direction to SyncLookupSource: the buffer moves to the dataset's record.
void TCustomDBIncSearchCombo::SyncBuffer() {
  TDataSet* d = GetLookupDataSet();
  if (!d || !d->GetActive() || !buffer_ || !buffer_->GetActive()) return;
  if (!d->IsEmpty()) {
    auto* table = dynamic_cast<TTable*>(d);
    auto* bufferTable = dynamic_cast<TTable*>(buffer_);
    auto follow = [&] {
      if (table && bufferTable) {
        bufferTable->GotoCurrent(table);
      } else {
        TBookmark b = d->GetBookmark();
        buffer_->GotoBookmark(b);
      }
    };
    try {
      follow();
    } catch (const EDatabaseError&) {
      // A record the buffer has not read yet (posted since): read the data again.
      try {
        // One retry only. If the record is still not there, the buffer stays where it is, yet
        // syncedText_ below is taken from the dataset.
        buffer_->Refresh();
        follow();
      } catch (const EDatabaseError&) {
      }
    }
  }
  TField* display = GetDisplayDBFld();
  syncedText_ = display ? display->GetDisplayText() : std::string();
}

// ---- Showing the current record ---------------------------------------------------------------
void TCustomDBIncSearchCombo::DataFieldActive(TObject*) { LookupFieldChange(this); }

// The buffer follows the dataset's record (unless the dataset is moving to the buffer's).
void TCustomDBIncSearchCombo::LookupFieldChange(TObject*) {
  TDataSet* d = GetLookupDataSet();
  // During an insert the text being typed must stay, so the new record's contents are not shown
  // over it.
  if (!MayShowLookupRecord() || !d || d->GetState() == dsInsert) return;
  TSearchGuard guard(searchReady_);
  TField* display = GetDisplayDBFld();
  // A closed or empty dataset, or a missing display field, passes null on instead of a field to
  // show.
  const bool shown = display && d->GetActive() && !d->IsEmpty();
  if (shown && syncBuffer_) SyncBuffer();
  ShowLookupRecord(shown ? display : nullptr);
}

void TCustomDBIncSearchCombo::DataFieldChange(TObject*) {
  TField* field = fieldLink_->GetField();
  // Changes that arrive while searchReady_ is off come from the combo's own work and must not
  // overwrite its text.
  if (!field || field->GetDataSet()->GetState() == dsSetKey || !searchReady_) return;
  TSearchGuard guard(searchReady_);
  SetFound(true);
  // A string field of size 30 limits typing to 30 characters; for other types 0 means no limit.
  SetMaxLength(field->GetDataType() == ftString ? field->GetSize() : 0);
  SetText(field->GetDisplayText());
}

void TCustomDBIncSearchCombo::CheckFields() {
  // Having no buffer is not an error here. Only the first display field is required to exist.
  if (!buffer_ || !buffer_->GetActive() || !GetLookupDataSet() || lookupDisplay_.empty()) return;
  const std::string name = FirstFieldName(lookupDisplay_);
  if (!buffer_->FindField(name)) DatabaseError("Field '" + name + "' not found", buffer_);
}

// ---- Editing ----------------------------------------------------------------------------------
// A text that matches no record in the edit style appends a record (AutoInsert) or edits the
// current one; when the dataset refuses, the combo shows the synchronised text again.
void TCustomDBIncSearchCombo::SearchedTextChanged() {
  TDataSet* d = GetLookupDataSet();
  if (!lookupLink_->GetActive() || !d || GoFirstOnEmptyText(d)) return;
  // Once an append is under way, further unmatched keys go into that record and do not append
  // another.
  if (GetStyle() != csIncSearchEdit || found_ || Appending()) return;
  try {
    if (autoInsert_) {
      d->Append();
      // The flag is set only when the dataset really is inserting, because DataFieldUpdate writes
      // the combo's text into the record on the strength of it.
      if (d->GetState() == dsInsert) {
        brenwick::EditField(fieldLink_);
        inserted_ = true;
      }
    } else {
      brenwick::EditField(fieldLink_);
      edited_ = true;
    }
  } catch (...) {
    // The restored text belongs to an existing record, so it counts as found; otherwise
    // WriteOnExit could treat it as a new item.
    SetFound(true);
    SetTextQuiet(syncedText_);
    SelectAll();
  }
}

// An append or edit another control started is not ours to keep while the user searches here.
// When the pending record holds the user's changes (those still in their controls included),
// it is posted rather than thrown away; a failing post raises its error, and the caller drops
// the key, so the combo does not move. A record without changes is cancelled.
void TCustomDBIncSearchCombo::CheckForInsertEdit() {
  TDataSet* d = GetLookupDataSet();
  // Records that the combo itself put into insert or edit are marked by the two flags and left
  // alone.
  if (!d || (d->GetState() != dsInsert && d->GetState() != dsEdit) || inserted_ || edited_) return;
  // Controls hand over their unsaved text first; without this the modified test below would miss
  // it.
  d->UpdateRecord();
  if (d->GetModified()) d->Post();
  else CancelInsertEdit();
}

void TCustomDBIncSearchCombo::CancelInsertEdit() {
  TDataSet* d = GetLookupDataSet();
  if (!d || (d->GetState() != dsInsert && d->GetState() != dsEdit)) return;
  // BeforeCancel is silenced only for an append or edit the combo began itself, and is put back
  // whether Cancel succeeds or throws.
  if (autoSuppressCancel_ && (inserted_ || edited_)) {
    TDataSetNotifyEvent saved = d->BeforeCancel;
    d->BeforeCancel = nullptr;
    try {
      d->Cancel();
    } catch (...) {
      d->BeforeCancel = saved;
      throw;
    }
    d->BeforeCancel = saved;
  } else {
    d->Cancel();
  }
  inserted_ = edited_ = false;
}

// A text that matches no record is refused silently; every other error goes on, and an
// appended record is never cancelled silently: the error reaches the caller with it.
void TCustomDBIncSearchCombo::DataFieldUpdate(TObject*) {
  // DoNewItem runs user code that may update the record again; the flag turns such a nested call
  // away and is cleared on every exit.
  if (inUpdate_) return;
  TField* field = fieldLink_->GetField();
  if (!field || !fieldLink_->GetEditing()) return;
  inUpdate_ = true;
  try {
    if (!found_) DoNewItem();
    // Only a record appended by the combo receives the typed text here.
    if (inserted_) field->SetText(GetText());
  } catch (const EAbort&) {
    inUpdate_ = false;
    fieldLink_->Reset();
    LookupFieldChange(this);
    return;
  } catch (...) {
    inUpdate_ = false;
    throw;
  }
  inUpdate_ = false;
}

void TCustomDBIncSearchCombo::DoNewItem() {
  TDataSet* d = GetLookupDataSet();
  if (OnNewRecord) {
    OnNewRecord(this, d, GetText());
    // A handler that leaves the dataset in browse state may have posted a record, so the buffer is
    // read again and moved to it.
    if (d && d->GetState() == dsBrowse) {
      try {
        buffer_->Refresh();
      } catch (...) {
      }
      SyncBuffer();
    }
  } else if (!autoInsert_) {
    // With neither a handler nor AutoInsert there is no way to add the text. The silent exception
    // is caught by DataFieldUpdate or WriteOnExit, which show the current record again.
    Abort();
  }
  TCustomBrenwick::DoNewItem();
}

// ---- Keys and leaving ------------------------------------------------------------------------
void TCustomDBIncSearchCombo::CheckForInsertEditQuietly() {
  TSearchGuard guard(searchReady_);
  CheckForInsertEdit();
}

// Delete first settles another control's pending record; when that fails the key is dropped.
void TCustomDBIncSearchCombo::KeyDown(Word& key, TShiftState shift) {
  TCustomDBIncCombo::KeyDown(key, shift);
  // The inherited handler runs first and may already have used up the key.
  if (key != VK_DELETE) return;
  try {
    CheckForInsertEditQuietly();
  } catch (...) {
    key = 0;
  }
}

void TCustomDBIncSearchCombo::PrepareForKey(char& key) {
  if (!searchReady_) return;
  try {
    CheckForInsertEditQuietly();
  } catch (...) {
    // The character is dropped as in KeyDown, but here the error goes on to the caller.
    key = 0;
    throw;
  }
  TCustomDBIncCombo::PrepareForKey(key);
}

void TCustomDBIncSearchCombo::EscapeWithoutList() {
  SetTextQuiet(syncedText_);
  SelectAll();
}

void TCustomDBIncSearchCombo::Change() {
  if (!StateEmpty()) return;
  if (searchReady_) {
    // Text can change without a key press, by pasting for instance, so another control's pending
    // record is settled here too. The new text is already in place by then, so a failure has to
    // put lastText_ back.
    try {
      CheckForInsertEditQuietly();
    } catch (...) {
      SetTextQuiet(lastText_);
      SelectAll();
      throw;
    }
  }
  TCustomBrenwick::Change();
}

void TCustomDBIncSearchCombo::WriteOnExit() {
  if (found_ || fieldLink_->GetEditing()) {
    fieldLink_->UpdateRecord();
    return;
  }
  // An unmatched text with no edit open is offered as a new item. Any failure, the silent abort
  // included, ends with the current record shown again.
  try {
    DoNewItem();
  } catch (...) {
    LookupFieldChange(this);
  }
}

// After this, a record still pending counts as another control's, and CheckForInsertEdit will post
// or cancel it at the next search.
void TCustomDBIncSearchCombo::AfterExit() { inserted_ = edited_ = false; }

// ---- Drop-down -------------------------------------------------------------------------------
void TCustomDBIncSearchCombo::ReSyncGrid(bool full) {
  TDataSet* d = GetLookupDataSet();
  // A record being inserted has no row in the buffer to line up with, so the text is marked as not
  // found.
  if (full && (!d || d->GetState() == dsInsert)) {
    SetFound(false);
    return;
  }
  TCustomBrenwick::ReSyncGrid(full);
}

// The passed string is ignored: the current records of buffer and dataset are compared as text,
// field by field in order. With three buffer fields, a difference in the second stops the count at
// 1 and gives false; a dataset with only two fields gives false as well.
bool TCustomDBIncSearchCombo::ListRowMatches(const std::string&) {
  TDataSet* d = GetLookupDataSet();
  if (!d || !buffer_) return false;
  TFields* a = buffer_->GetFields();
  TFields* b = d->GetFields();
  const Integer n = std::min(a->GetCount(), b->GetCount());
  Integer same = 0;
  for (; same < n; ++same)
    if (a->GetField(same)->GetAsString() != b->GetField(same)->GetAsString()) break;
  return same == a->GetCount();
}

void TCustomDBIncSearchCombo::ListScrollingEnded(int highlightRow) {
  if (!grid_) return;
  // The inner max keeps the upper bound from falling below zero when there are no rows. With 8
  // rows the result lies between 0 and 7.
  int row = std::clamp(highlightRow, 0, std::max(0, dropDownRows_ - 1));
  SyncBuffer();
  buffer_->DisableControls();
  try {
    TGridDataLink* link = grid_->GetDataLink();
    // Overshooting scrolls the window so that the record lands on the wanted row. With 8 rows and
    // record 20 on row 2, row 5 moves back 5 to record 15, now the top, and row 5 is record 20
    // again. From row 6 to row 2 it moves on 8 - 1 - 2 = 5 to record 25, now the bottom, and row 2
    // is record 20.
    if (row > link->GetActiveRecord()) buffer_->MoveBy(-row);
    else if (row < link->GetActiveRecord()) buffer_->MoveBy(dropDownRows_ - 1 - row);
    link->SetActiveRecord(row);
  } catch (...) {
    buffer_->EnableControls();
    throw;
  }
  buffer_->EnableControls();
}

// ---- The keystroke search on the buffer ----------------------------------------------------------
void TCustomDBIncSearchCombo::DoSearch(bool sync) {
  TField* display = GetDisplayDBFld();
  if (!buffer_ || !buffer_->GetActive() || !display) return;
  // The search moves the buffer only; the dataset is touched by SyncLookupSource alone, further
  // down.
  TDataSet* d = buffer_;
  TBookmark bookmark;
  if (!sync) bookmark = d->GetBookmark();
  d->DisableControls();
  brenwick::SearchOutcome outcome;
  bool whole = false;
  try {
    whole = RunKeystrokeSearch(d, display, bookmark, outcome);
  } catch (...) {
    AbandonSearch(d, outcome, bookmark, sync);
    throw;
  }
  if (!FinishSearch(d, outcome, whole)) {
    // A match that does not survive the clean-up counts as none, so the dataset must not follow
    // it.
    outcome.found = whole = false;
    foundText_.clear();
  }
  // The dataset follows the buffer once, after the buffer has its index and range back.
  if (whole || (sync && outcome.found) || (sync && !outcome.found && searchText_.empty() && GetStyle() == csIncSearch)) {
    try {
      // Reached for a whole match, for any match when synchronising, and for an emptied text in
      // the csIncSearch style.
      SyncLookupSource();
    } catch (...) {
      // LeaveSearch is not reached on this path, so the controls disabled at the start are enabled
      // here.
      d->EnableControls();
      throw;
    }
  }
  // This must follow the test above, which needs the caller's value of sync. An unmatched "Zq"
  // leaves with sync off, while an emptied text in the csIncSearch style keeps it on.
  if (sync && !outcome.found && (!searchText_.empty() || GetStyle() == csIncSearchEdit)) sync = false;
  LeaveSearch(d, bookmark, sync);
}
