/*
 * Takes the main window through the life of one stick: start-up, arrival, automatic scan, removal
 * of two threats, the log line, the selection and finally the pull. The fake disk and the fake
 * drive source are separate, so a stick has to be added to or taken from both before the device
 * event is sent. One form lives through the whole test, and later checks build on the state left
 * by earlier steps.
 */
#include <gtest/gtest.h>

#include "form1_fixture.h"

namespace dw::shell {
namespace {

using platform::Answer;
using platform::PointerShape;

class EndToEnd : public Form1Fixture {};

// Start-up, then a stick arrives with automatic scanning on and a worm on it.
TEST_F(EndToEnd, ArrivalIsScannedRecordedAndSelected) {
  fs.AddFile("C:\\App\\scan.log", 32,
             "USB was scanned on 8/30/2021 9:00:00 AM and no "
             "viruses/threats were found.\r\n");
  // Another drive is remembered at first, which makes the later change to G visible in the
  // setting.
  Store("FlashDrive", "DATA (F:)");
  Start();
  ASSERT_TRUE(view.check1.checked);
  ASSERT_EQ(view.listView1.items.size(), 1u);
  view.caption.history.clear();

  fs.AddDrive("G:");
  fs.AddFile("G:\\autorun.inf", 39, "[autorun]\r\nopen=RECYCLER\\x.exe\r\n");
  fs.AddFile("G:\\holiday.jpg", 32);
  fs.AddFile("G:\\holiday.jpg.exe", 38);
  drives.Add("G", fakes::FakeDriveSource::Stick());
  // One yes for the autorun file and one for the program with the double extension; holiday.jpg
  // raises no question.
  dialogs.answers = {Answer::kYes, Answer::kYes};

  Form().SysInfo1_DeviceArrival(2, 1 << 6, "", 0);

  const auto questions = dialogs.Questions();
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].text, "Autorun Worm <Autorun.Inf> found with high risk, delete it  ?");
  EXPECT_NE(questions[0].details.find("Starts: open=RECYCLER\\x.exe (no such file on the drive)"),
            std::string::npos);
  EXPECT_EQ(questions[1].title, "VIRUS FILE REMOVER ");
  EXPECT_EQ(questions[1].text, "Malicious file G:\\holiday.jpg.exe found delete it  ?");
  EXPECT_EQ(fs.Names("G:\\"), (std::vector<std::string>{"holiday.jpg"}));

  EXPECT_EQ(view.caption.history,
            (std::vector<std::string>{"Scanning...G:", "Virus Removed Successfully",
                                      "Corvantis Drive Warden Kit"}));
  const std::string line =
      "USB was scanned on 8/31/2021 3:05:09 PM and viruses were found and removed.";
  // The cut starts two characters past the first line break, skipping the old line, so this also
  // shows that the scan appended.
  EXPECT_EQ(
      fs.ContentOf("C:\\App\\scan.log").substr(fs.ContentOf("C:\\App\\scan.log").find("\r\n") + 2),
      line + "\r\n");
  EXPECT_EQ(view.listView1.items.back(), line);
  EXPECT_EQ(view.combo1.items.back(), "Removable Disk (G:)");
  EXPECT_EQ(view.combo1.Text(), "Removable Disk (G:)");
  EXPECT_EQ(Stored("FlashDrive"), "Removable Disk (G:)");
  EXPECT_EQ(view.pointer.shape, PointerShape::kDefault);
  EXPECT_TRUE(dialogs.Reports().empty());

  // The stick is pulled: the list follows and nothing is selected; the remembered drive stays.
  drives.drives.erase("G");
  fs.RemoveDrive("G:");
  Form().SysInfo1_DeviceRemoveComplete(2, 1 << 6, "", 0);
  EXPECT_EQ(view.combo1.items.size(), 2u);
  EXPECT_EQ(view.combo1.listIndex, -1);
  EXPECT_EQ(Stored("FlashDrive"), "Removable Disk (G:)");
}

// The stick is present in both fakes, so only the option keeps it out of the list.
TEST_F(EndToEnd, ArrivalWithAutomaticScanOffIsNeitherScannedNorListed) {
  Store("Inserted", "Off");
  Start();
  drives.Add("G", fakes::FakeDriveSource::Stick());
  fs.AddDrive("G:");
  Form().SysInfo1_DeviceArrival(2, 1 << 6, "", 0);
  EXPECT_EQ(view.combo1.items.size(), 2u);
  EXPECT_TRUE(view.listView1.items.empty());
}

}  // namespace
}  // namespace dw::shell
