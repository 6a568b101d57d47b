#include "editor/PresetBox.h"

#include "BinaryData.h"
#include "processor/PresetManager.h"

namespace
{
constexpr int firstUserItemId = PresetManager::firstUserItemId;
}

PresetBox::PresetBox (Processor&, PresetManager& presetManagerToUse)
    : presetManager (&presetManagerToUse)
{
    addAndMakeVisible (comboBox);
    refreshPresetList();
    comboBox.onChange = [this]
    {
        onComboBoxChange();
    };
    comboBox.setLookAndFeel (&comboBoxLookAndFeel);
    showCurrentPreset();
}

PresetBox::~PresetBox()
{
    removeAllActionListeners();
    comboBox.setLookAndFeel (nullptr);
}

void PresetBox::showCurrentPreset()
{
    comboBox.setText (presetManager->getPresetName(), juce::dontSendNotification);
}

void PresetBox::refreshPresetList()
{
    comboBox.clear (juce::dontSendNotification);

    const auto factory = juce::ValueTree::fromXml (
        juce::String::fromUTF8 (BinaryData::FactoryPresets_xml, BinaryData::FactoryPresets_xmlSize));

    std::vector<juce::ValueTree> presets;

    for (const auto& preset : factory)
        presets.push_back (preset);

    // The ids are two-digit texts, so comparing them as texts gives their numeric order;
    // a stable sort keeps the document's order where an id repeats.
    std::stable_sort (presets.begin(), presets.end(),
                      [] (const juce::ValueTree& a, const juce::ValueTree& b)
                      { return a.getProperty ("id") < b.getProperty ("id"); });

    int itemId = 1;

    for (const auto& preset : presets)
    {
        // An entry without a name cannot be shown, but it keeps its place in the numbering.
        if (const auto name = preset.getProperty ("name").toString(); name.isNotEmpty())
            comboBox.addItem (name, itemId);

        ++itemId;
    }

    itemId = firstUserItemId;

    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, "*.preset"))
    {
        if (const auto name = file.getFileNameWithoutExtension(); name.isNotEmpty())
            comboBox.addItem (name, itemId);

        ++itemId;
    }
}

void PresetBox::selectNextPreset()
{
    const auto index = comboBox.getSelectedItemIndex();

    if (index < 0)
        return;

    const auto numItems = comboBox.getNumItems();
    selectIndex (index + 1 > numItems - 1 ? 0 : index + 1);
}

void PresetBox::selectPreviousPreset()
{
    const auto index = comboBox.getSelectedItemIndex();

    if (index < 0)
        return;

    const auto numItems = comboBox.getNumItems();
    selectIndex (index - 1 < 0 ? numItems - 1 : index - 1);
}

void PresetBox::selectIndex (int index)
{
    // Selecting the entry that is already selected changes nothing and sends nothing.
    comboBox.setSelectedItemIndex (index, juce::sendNotification);
}

void PresetBox::resized()
{
    comboBox.setBounds (getLocalBounds());
}

void PresetBox::onComboBoxChange()
{
    sendActionMessage (juce::String (comboBox.getSelectedId()) + ":" + comboBox.getText());
}
