#include "viewer3d/viewer_main.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <initializer_list>
#include <thread>

#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/image_files.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/system.h"
#include "platform/guikit/timer.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/os/environment.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/units.h"
#include "viewer3d/bonds.h"
#include "viewer3d/magnetic_model.h"
#include "viewer3d/moment_arrows.h"
#include "viewer3d/moment_listing.h"
#include "viewer3d/notes.h"
#include "viewer3d/polyhedra.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_reader.h"
#include "viewer3d/scene_writer.h"
#include "viewer3d/view.h"
#include "viewer3d/viewer_dialogs.h"

namespace qv::viewer3d {


namespace {

constexpr std::size_t name_length = 512;
const char* const open_filter = "ZqStudio Input File (*.kvs or *.cfl)|*.kvs;*.cfl|";
// A scene is saved only as a scene file: a structure file (.cfl) it was
// read from keeps its title, displacements, occupancies and charges.
const char* const save_filter = "ZqStudio Input File|*.kvs|";

guikit::Target_Ref view_target() { return guikit::Target_Ref::window(View_Window, View_Pane); }

void read_view_size() {
  int w = 0, h = 0;
  if (guikit::window_client_size(View_Window, View_Pane, w, h)) {
    View_Width = w;
    View_Height = h;
  }
}

// A context attached anew starts from OpenGL's defaults: it is given the
// view's set-up before it draws.
void attach_view() {
  if (guikit_gl::attach_gl(view_target(), true)) Set_Up_GL_Context();
  read_view_size();
}

std::string stamp_of(const os::File_Info& f) {
  return std::to_string(f.year) + "-" + std::to_string(f.month) + "-" + std::to_string(f.day) + " " +
         std::to_string(f.hour) + ":" + std::to_string(f.minute) + ":" + std::to_string(f.second) + "." +
         std::to_string(f.nanosecond);
}

void remember_stamp() {
  const os::File_Info f = os::file_info(Viewer.Scene_File_Name);
  Viewer.Read_Size = f.size;
  Viewer.Read_Stamp = stamp_of(f);
}

void show_notes() {
  std::string text = Viewer_Notes_Text();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty()) messages::Show_Information(text);
}

void choose_colour_into(Rgba& c) {
  int packed = static_cast<int>(c[0] * 255) + 256 * static_cast<int>(c[1] * 255) + 65536 * static_cast<int>(c[2] * 255);
  if (!guikit::choose_colour(packed, packed)) return;
  // Each component over 256, as the viewer has always done.
  c = {static_cast<float>(packed % 256) / 256.0f, static_cast<float>((packed / 256) % 256) / 256.0f,
       static_cast<float>((packed / 65536) % 256) / 256.0f, 1.0f};
}

void refuse(const std::string& why) { messages::Show_Error(why); }

void show_dialog(int dialog) {
  guikit::dialog_select(dialog);
  guikit::dialog_show(guikit::Dialog_Mode::Modeless);
  guikit::dialog_select(101);
}

void help() {
  if (Viewer.Suite_Directory.empty()) return;
  const std::string d(1, Viewer.Dir_Separator);
  const std::string path = Viewer.OS_Tag == "WIND"
                               ? Viewer.Suite_Directory + d + "Help" + d + "zqstudio.chm"
                               : Viewer.Suite_Directory + d + "Html" + d + "zqstudio.html";
  guikit::show_help_file(path);
}

// Closes the child window `window` when it is open; -1 afterwards.
void close_child(int& window) {
  if (window >= 0 && guikit::window_exists(window)) guikit::close_child_window(window);
  window = -1;
}

void close_editor() {
  close_child(Viewer.Editor_Window);
  Viewer.Editing_Scene_File = false;
}

// The upper-case extension of a file name without its dot, "" for none.
std::string extension_of(std::string_view path) {
  const auto dot = os::extension_dot(path);
  return dot == std::string::npos ? std::string() : text::Upper_Case(std::string(path.substr(dot + 1)));
}

// The file named in a save chooser for a file of one kind (its extensions
// `kinds`, upper case, the first the default): the default added to a name
// without an extension (asking before a file of that name is replaced,
// which the chooser did not see); "" when the user does not want it or it
// names a file of another kind, which is refused with `refusal` + the name
// + `why`.
std::string chosen_output(std::string path, std::initializer_list<std::string_view> kinds, std::string_view title,
                          std::string_view refusal, std::string_view why) {
  if (os::extension_dot(path) == std::string::npos) {
    path += "." + text::Lower_Case(std::string(*kinds.begin()));
    if (os::file_info(path).exists) {
      if (!guikit::ask_replace_file(path, title)) return {};
    }
  }
  const std::string ext = extension_of(path);
  if (std::find(kinds.begin(), kinds.end(), ext) == kinds.end()) {
    refuse(std::string(refusal) + path + std::string(why));
    return {};
  }
  if (path.size() > name_length) {
    refuse("The file name is longer than 512 characters: " + path.substr(0, 80) + "...");
    return {};
  }
  return path;
}

std::string chosen_scene_file(const std::string& path) {
  return chosen_output(path, {"KVS"}, "Save ZqStudio files", "The scene is not saved: ",
                       " is not a scene file. A scene is saved as a .kvs file, so that no structure or other file is "
                       "replaced by a scene");
}

// Save and Save as. A scene read from a file that is not a scene file (a
// .cfl structure) is never written over it: the chooser asks for a scene
// file and offers the structure's name with ".kvs". The file written
// becomes the scene's file.
bool save(bool ask) {
  std::string target = Viewer.Scene_File_Name;
  if (ask || target.empty() || !Is_Scene_File_Name(target)) {
    std::string path;
    if (!guikit::choose_file(guikit::Chooser_Mode::Save, 0, save_filter, "Save ZqStudio files",
                             Offered_Scene_Name(Viewer.Scene_File_Name), path))
      return false;
    target = chosen_scene_file(path);
    if (target.empty()) return false;
  }
  std::string why;
  if (!Write_Scene_File(target, View_Quaternion, why)) {
    refuse(why);
    return false;
  }
  Viewer.Scene_File_Name = target;
  remember_stamp();  // the continuous reading does not read back our own save
  Mark_Scene_Saved();
  if (!Viewer.Continuous_Read) Show_File_Name();
  return true;
}

// The scene's file lines with a fixed view: turning the view is no change.
std::vector<std::string> scene_record() { return Scene_File_Lines(Quaternion{1, 0, 0, 0}); }

// The listing, shown in the kit's text editor of a child window that its
// close box closes; listing again shows the listing anew in a window of its
// own. It is written to memory, not to a file of the current folder, where
// it would replace a file of the user's of the same name.
void list_moments() {
  constexpr int unit = 2;
  int s = runtime::Connect_Unit_To_Memory(unit);
  if (s == runtime::Io_Ok) s = List_Magnetic_Moments(unit);
  const std::string text = runtime::Memory_Unit_Output(unit);
  runtime::Close_Unit(unit);
  if (s != runtime::Io_Ok) {
    refuse("The magnetic listing could not be written");
    return;
  }
  close_child(Viewer.Listing_Window);
  const int w = guikit::open_child_window("Zq-Studio Magnetic list", 640, 480);
  if (w >= 0) {
    Viewer.Listing_Window = w;
    guikit::select_window(w);
    guikit::editor_open("", guikit::Editor_Mode::Read_Only);
    guikit::editor_append(text);
    guikit::select_window(View_Window, View_Pane);
  }
}

void menu_command(int command, bool& stop) {
  switch (command) {
    case 40003:
    case 40117: {
      if (!Confirm_Discard_Scene()) return;
      std::string path;
      if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, open_filter, "Open ZqStudio files", Viewer.Scene_File_Name,
                               path))
        return;
      if (path.size() > name_length) {
        refuse("The file name is longer than 512 characters: " + path.substr(0, 80) + "...");
        return;
      }
      Viewer.Scene_File_Name = path;
      Open_Scene_File(path, true);
      return;
    }
    case 40004:
    case 40119:
      save(false);
      return;
    case 40005:
    case 40120:
      save(true);
      return;
    case 40006:
      if (Viewer.Scene_File_Name.empty()) return;
      guikit::message_box(guikit::Box_Buttons::Yes_No, guikit::Box_Icon::Question, 1,
                          "Do you want to save the changes ?", "Save");
      // A save that fails or whose chooser is cancelled keeps the scene.
      if (guikit::message_box_answer() == guikit::Answer_Yes && !save(false)) return;
      Set_Default_Box();
      Set_Default_SpaceGroup();
      Clear_Scene_Atoms();
      Clear_Bond_Defs();
      Clear_Magnetic_Atoms();
      Clear_Polyhedra();  // they belong to the atoms just cleared
      close_editor();
      Mark_Scene_Saved();  // the question was asked
      return;
    case 40007:
      stop = Confirm_Discard_Scene();
      return;
    case 40009: show_dialog(108); return;
    case 40012: show_dialog(110); return;
    case 40013: show_dialog(102); return;
    case 40014: show_dialog(120); return;
    case 40015:
      guikit::dialog_select(114);
      guikit::field_set_step(1103, 0.1);
      show_dialog(107);
      return;
    case 40016:
      guikit::dialog_select(116);
      guikit::field_set_step(1156, 0.1);
      show_dialog(112);
      return;
    case 40017:
      list_moments();
      return;
    case 40019: show_dialog(111); return;
    case 40021: show_dialog(105); return;
    case 40023: show_dialog(106); return;
    case 40024: help(); return;
    case 40025:
      Open_Box_Dialog();
      return;
    case 40026: show_dialog(118); return;
    case 40028: {
      // A picture goes only into an image file (.bmp added to a bare name):
      // never over the scene's structure file or another input.
      std::string path;
      if (guikit::choose_file(guikit::Chooser_Mode::Save, 0, "Bitmap file|*.bmp|", "Save as Bitmap", "", path)) {
        path = chosen_output(path, {"BMP", "PNG", "JPG", "JPEG"}, "Save as Bitmap", "The picture is not written: ",
                             " is not an image file (.bmp, .png or .jpg)");
        if (!path.empty()) Export_Picture(path);
      }
      attach_view();
      return;
    }
    case 40029: show_dialog(117); return;
    case 40101:
      if (Scene_Cell) choose_colour_into(Scene_Cell->Cell_Colour);
      return;
    case 40102:
      if (Scene_Cell) Scene_Cell->Cell_NoDisplay = false, Scene_Cell->Cell_Multiple = true;
      return;
    case 40103:
      if (Scene_Cell) Scene_Cell->Cell_NoDisplay = true;
      return;
    case 40104:
      if (Scene_Cell) Scene_Cell->Cell_NoDisplay = false, Scene_Cell->Cell_Multiple = false;
      return;
    case 40105:
      if (Scene_Axes) Scene_Axes->NoDisplay = false;
      return;
    case 40107:
      if (Scene_Axes) Scene_Axes->NoDisplay = true;
      return;
    case 40106: Set_Atoms_NoDisplay(true); return;
    case 40110: Set_Atoms_NoDisplay(false); return;
    case 40111: Set_Hydrogen_NoDisplay(true); return;
    case 40116: Set_Hydrogen_NoDisplay(false); return;
    case 40108: choose_colour_into(Background_Colour); return;
    case 40109:
    case 40112:
      Set_Bonds_NoDisplay(command == 40109);
      return;
    case 40113: Set_Magnetic_NoDisplay(false); return;
    case 40114: Set_Magnetic_NoDisplay(true); return;
    case 40118:
      if (!Viewer.Scene_File_Name.empty()) Open_Scene_File(Viewer.Scene_File_Name, false);
      return;
    case 40121:
      if (Viewer.Scene_File_Name.empty() || Viewer.Editing_Scene_File) return;
      Viewer.Editor_Window = guikit::open_child_window("Edition of file: " + Viewer.Scene_File_Name, 640, 480);
      if (Viewer.Editor_Window >= 0) {
        guikit::select_window(Viewer.Editor_Window);
        guikit::editor_open(Viewer.Scene_File_Name, guikit::Editor_Mode::Editable);
        guikit::select_window(View_Window, View_Pane);
        Viewer.Editing_Scene_File = true;
      }
      return;
    default:
      return;  // New (40002, 40115), Polyhedra (40018), Magnetic atoms (40020)
  }
}

void push_button(int dialog, int button) {
  switch (button) {
    case guikit::Button_Ok:
      Apply_Dialog(dialog, button, Viewer.Continuous_Read);
      break;
    case guikit::Button_Cancel:
      if (dialog == 103) Cancel_Box_Dialog();
      guikit::dialog_select(dialog);
      guikit::dialog_hide();
      guikit::dialog_select(101);
      break;
    case 9:
      help();
      break;
    case 1005:
      View_Pan = {0, 0};
      break;
    case 1070: Insert_Atom(); break;
    case 1071: Delete_Atom(); break;
    case 1120: Insert_K_Vector(); break;
    case 1112: Delete_K_Vector(); break;
    case 1142: Insert_Bond_Def(); break;
    case 1140: Delete_Bond_Def(); break;
    default:
      break;
  }
}

void mouse_move(const guikit::Message& m) {
  if (!Viewer.Mouse_Held) return;
  if (Viewer.Mouse_Mode == 1) {
    const Vec3 p = Trackball_Point(m.px, m.py, View_Width, View_Height);
    const Quaternion delta = Trackball_Rotation(Trackball_Start, p);
    View_Quaternion = Quaternion_Product(delta, View_Quaternion);
    View_Matrix = Quaternion_To_Matrix(View_Quaternion);
    Trackball_Start = p;
  } else if (Viewer.Mouse_Mode == 2) {
    View_Zoom *= m.py > Viewer.Last_Y ? 1.05 : 0.95;
    Viewer.Last_Y = m.py;
  } else {
    Pan_View(Viewer.Last_X, Viewer.Last_Y, m.px, m.py);
    Viewer.Last_X = m.px;
    Viewer.Last_Y = m.py;
  }
}

// Set by the last message when it was a tick of the continuous reading that
// found the file as it was read.
bool unchanged_tick = false;

void start_continuous_timer() {
  if (Viewer.Continuous_Read) {
    if (!guikit::timer_running(Continuous_Timer)) guikit::timer_start(Continuous_Timer, Continuous_Interval_Ms);
  } else if (guikit::timer_running(Continuous_Timer)) {
    guikit::timer_stop(Continuous_Timer);
  }
}

}  // namespace

std::string Command_Line_Scene_Name(std::string_view argument) {
  std::string name(argument);
  const std::string upper = text::Upper_Case(name);
  if (!name.empty() && upper[0] == '"') name[0] = ' ';
  const auto last = upper.find_last_not_of(' ');
  if (last != std::string::npos && upper[last] == '"') name[last] = ' ';
  const auto b = name.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  name = name.substr(b);
  name = name.substr(0, name.find_last_not_of(' ') + 1);
  const std::string u = text::Upper_Case(name);
  if (u.find(".KVS") == std::string::npos && u.find(".CFL") == std::string::npos) name += ".kvs";
  return name;
}

bool Is_Scene_File_Name(std::string_view name) { return extension_of(name) == "KVS"; }

std::string Offered_Scene_Name(std::string_view name) {
  if (name.empty()) return {};
  return std::string(name.substr(0, os::extension_dot(name))) + ".kvs";
}

bool Scene_Has_Changes() { return scene_record() != Viewer.Saved_Scene; }

void Mark_Scene_Saved() { Viewer.Saved_Scene = scene_record(); }

bool Confirm_Discard_Scene() {
  if (!Scene_Has_Changes()) return true;
  guikit::message_box(guikit::Box_Buttons::Yes_No_Cancel, guikit::Box_Icon::Question, 1,
                      "The scene has changes that are not saved. Save them first?", "ZqStudio");
  const int a = guikit::message_box_answer();
  if (a == guikit::Answer_Yes) return save(false);
  return a == guikit::Answer_No;
}

void Open_Scene_File(const std::string& name, bool reset_view) {
  Read_Scene_File(name, reset_view ? &View_Quaternion : nullptr);
  if (reset_view) View_Matrix = Quaternion_To_Matrix(View_Quaternion);
  remember_stamp();
  Mark_Scene_Saved();
  Fill_Viewer_Dialogs();
  show_notes();
}

bool Continuous_Read_Turn() {
  if (!Viewer.Continuous_Read || Viewer.Scene_File_Name.empty()) return false;
  const os::File_Info f = os::file_info(Viewer.Scene_File_Name);
  if (f.size == Viewer.Read_Size && stamp_of(f) == Viewer.Read_Stamp) return false;
  Read_Scene_File(Viewer.Scene_File_Name, nullptr, true);
  ++Viewer.Continuous_Reads;
  remember_stamp();
  float b[6];
  if (Dialog_Box_Limits(b)) Set_Scene_Box(b[0], b[1], b[2], b[3], b[4], b[5]);
  Mark_Scene_Saved();  // the view follows the file: nothing of its own to save
  guikit::dialog_select(101);
  guikit::field_put_text(1006, "READ CONTINUOUS");
  return true;
}

bool Export_Picture(const std::string& path) {
  const int bitmap = guikit::create_bitmap(600, 480);
  bool ok = bitmap != 0;
  const int w = View_Width, h = View_Height;
  if (ok) ok = guikit_gl::attach_gl(guikit::Target_Ref::of_bitmap(bitmap), true);
  if (ok) {
    // The bitmap's context draws the view as the window's does.
    Set_Up_GL_Context();
    View_Width = 600;
    View_Height = 480;
    Draw_Scene();
    images::Image_Format format = images::Image_Format::Bmp;
    const std::string ext = extension_of(path);
    if (ext == "PNG") format = images::Image_Format::Png;
    if (ext == "JPG" || ext == "JPEG") format = images::Image_Format::Jpeg;
    ok = guikit::write_image_file(guikit::Target_Ref::of_bitmap(bitmap), path, format);
    guikit_gl::release_gl(guikit::Target_Ref::of_bitmap(bitmap));
    View_Width = w;
    View_Height = h;
  }
  if (bitmap != 0) guikit::destroy_bitmap(bitmap);
  if (!ok) refuse("The picture could not be written to " + path);
  return ok;
}

bool Handle_Viewer_Message(const guikit::Message& m) {
  bool stop = false;
  unchanged_tick = false;
  switch (m.kind) {
    case guikit::Message_Kind::Menu_Select:
      menu_command(m.value1, stop);
      break;
    case guikit::Message_Kind::Push_Button:
      push_button(m.window, m.value1);
      break;
    case guikit::Message_Kind::Mouse_Down:
      if (m.window == View_Window && m.pane == View_Pane && (m.value1 == 4 || m.value1 == 5)) {
        // A notch of the wheel zooms as a drag of the zoom mode does: forward
        // enlarges the picture, backward makes it smaller. It begins no drag,
        // so the shapes keep their quality.
        View_Zoom *= m.value1 == 4 ? 0.95 : 1.05;
      } else if (m.window == View_Window && m.pane == View_Pane) {
        Set_Drag_Quality();
        Trackball_Start = Trackball_Point(m.px, m.py, View_Width, View_Height);
        Viewer.Mouse_Held = true;
        Viewer.Last_X = m.px;
        Viewer.Last_Y = m.py;
      }
      break;
    case guikit::Message_Kind::Mouse_Up:
      if (Viewer.Mouse_Held) {
        Viewer.Mouse_Held = false;
        Restore_Drag_Quality();
      }
      break;
    case guikit::Message_Kind::Mouse_Move:
      mouse_move(m);
      break;
    case guikit::Message_Kind::Expose:
    case guikit::Message_Kind::Resize:
      guikit::dialog_select(101);
      read_view_size();
      break;
    case guikit::Message_Kind::Close_Request:
      if (m.window == View_Window) {
        stop = Confirm_Discard_Scene();
      } else if (m.window == Viewer.Editor_Window) {
        close_editor();
      } else if (m.window == Viewer.Listing_Window) {
        close_child(Viewer.Listing_Window);
      }
      break;
    case guikit::Message_Kind::Field_Changed:
      Dialog_Field_Changed(m.window, m.value2, Viewer.Continuous_Read);
      break;
    case guikit::Message_Kind::Timer:
      // A tick that found the file unchanged changed nothing on screen: no
      // redraw, or the idle program would spend a frame every tick.
      if (m.value1 == Continuous_Timer) unchanged_tick = !Continuous_Read_Turn();
      break;
    default:
      break;
  }
  start_continuous_timer();
  if (!Viewer.Continuous_Read && m.kind == guikit::Message_Kind::Timer) Show_File_Name();
  return !stop;
}

int Structure_Viewer_Main() {
  Viewer = {};
  if (runtime::Command_Argument_Count() >= 1) {
    const std::string a = runtime::Command_Argument(1);
    if (a.size() > name_length) {
      Add_Viewer_Note("the file named on the command line is longer than 512 characters: nothing is opened");
    } else {
      Viewer.Scene_File_Name = Command_Line_Scene_Name(a);
    }
  }
  const int x = (guikit::screen_width() - 483) / 2, y = (guikit::screen_height() - 427) / 2 + 42;
  Viewer.OS_Tag = guikit::operating_system() == guikit::Operating_System::Windows ? "WIND"
                  : guikit::operating_system() == guikit::Operating_System::Linux ? "LINU"
                                                                                  : "MACO";
  Viewer.Dir_Separator = guikit::directory_separator();
  Viewer.Suite_Directory = os::environment_text("QUORVANE");
  guikit::Main_Window_Options o;
  o.title = "ZqStudio Ver-2.0";
  o.width = 900;
  o.height = 760;
  o.menu = 30001;
  o.toolbar = 30101;
  guikit::open_main_window(o);
  guikit::toolbar_load(30102, guikit::Toolbar_Second);
  guikit::split_main_window(guikit::Split::Top_Bottom, 0.1);
  guikit::dialog_load(101);
  Load_Viewer_Dialogs();
  Fill_Viewer_Dialogs();
  // The splash for two seconds; what arrives meanwhile is handled after it.
  std::deque<guikit::Message> early;
  guikit::dialog_select(119);
  guikit::dialog_show(guikit::Dialog_Mode::Modeless, x, y);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until) {
    const guikit::Message m = guikit::peek_message();
    if (m.kind != guikit::Message_Kind::None)
      early.push_back(m);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  guikit::dialog_select(119);
  guikit::dialog_hide();
  guikit::window_put_dialog(View_Window, 1, 101);
  guikit::dialog_select(101);
  guikit::enable_messages(guikit::Message_Kind::Mouse_Up, true);
  guikit::enable_messages(guikit::Message_Kind::Mouse_Move, true);
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
  attach_view();
  Init_GL_View();
  read_view_size();
  if (!Viewer.Scene_File_Name.empty()) {
    Open_Scene_File(Viewer.Scene_File_Name, true);
    if (Scene_SpaceGroup && guikit::dialog_select(102))
      guikit::field_put_text(1008, std::string(Scene_SpaceGroup->HM_Symbol.trimmed()));
    guikit::dialog_select(101);
  } else {
    show_notes();
    Mark_Scene_Saved();
  }
  Draw_Scene();
  for (;;) {
    guikit::Message m;
    if (!early.empty()) {
      m = early.front();
      early.pop_front();
    } else {
      m = guikit::next_message();
    }
    const bool go_on = Handle_Viewer_Message(m);
    if (!go_on) break;
    if (!unchanged_tick) Draw_Scene();
  }
  close_editor();
  close_child(Viewer.Listing_Window);
  guikit_gl::release_all_gl();
  guikit::timer_stop(Continuous_Timer);
  guikit::close_main_window();
  return 0;
}

}  // namespace qv::viewer3d
