/*
 * Declares the user interface's text lookups from a single list of keys, so that a text is asked
 * for by a function name the compiler checks. VORN_RES_KEYS takes the name of another macro and
 * applies it to each key; the class uses it to declare the accessors, and keys() uses it again to
 * build the list of names, in the order written here. The accessors hold no state: each passes its
 * key to get(), which reads the table last chosen with setLang().
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/lang/ResAbstract.h"

// The text keys of the user interface, in ascending order; each has the
// accessor get_<key>().
#define VORN_RES_KEYS(X) \
    X(authentication) \
    X(back) \
    X(bookmarks) \
    X(camera_scan_qr_code) \
    X(change_refused) \
    X(copied) \
    X(copy) \
    X(declined) \
    X(delete_sp_named) \
    X(delete_sp_kept_named) \
    X(delete_sp_here) \
    X(lf_change_new_code) \
    X(nothing_found) \
    X(pf_removed_with_identity) \
    X(scan_qr_picture) \
    X(cancel) \
    X(certificate_error) \
    X(cf_add_comfort_factor_failure) \
    X(cf_add_comfort_factor_success) \
    X(cf_create) \
    X(cf_create_faceid) \
    X(cf_create_faceid_hint) \
    X(cf_create_faceid_text) \
    X(cf_create_fingerprint) \
    X(cf_create_fingerprint_hint) \
    X(cf_create_fingerprint_text) \
    X(cf_default_help_bt) \
    X(cf_default_help_nfc) \
    X(cf_remove_comfort_factor) \
    X(cf_remove_comfort_factor_failure) \
    X(cf_remove_comfort_factor_question) \
    X(cf_remove_comfort_factor_success) \
    X(confirm) \
    X(confirmations) \
    X(confirmations_text) \
    X(connection_error) \
    X(continueKey) \
    X(day_abbr) \
    X(delete_sp) \
    X(delete_sp_ko) \
    X(delete_sp_ok) \
    X(delete_sp_refused) \
    X(delete_sp_unreachable) \
    X(devices) \
    X(done) \
    X(error) \
    X(guide) \
    X(help) \
    X(id_change) \
    X(id_delete) \
    X(id_new) \
    X(id_rechange) \
    X(id_reinit) \
    X(id_use) \
    X(id_xuse) \
    X(input_variable) \
    X(input_workspace) \
    X(join_workspace) \
    X(lang_cz) \
    X(lang_en) \
    X(lf_allow_merge) \
    X(lf_allow_remove) \
    X(lf_bluetooth_verify_title) \
    X(lf_bt_help) \
    X(lf_bt_help2) \
    X(lf_bt_select_device) \
    X(lf_bt_select_device_desc) \
    X(lf_bt_verify_device) \
    X(lf_change) \
    X(lf_change_failed) \
    X(lf_change_success) \
    X(lf_communication_problem) \
    X(lf_default_help) \
    X(lf_faceid_title) \
    X(lf_keyboard_confirm) \
    X(lf_keyboard_create) \
    X(lf_keyboard_create_hint) \
    X(lf_keyboard_help) \
    X(lf_keyboard_help2) \
    X(lf_keyboard_second_enter_failed) \
    X(lf_keyboard_verify) \
    X(lf_keyboard_verify_title) \
    X(lf_locked) \
    X(lf_missing_replica) \
    X(lf_nfc_help) \
    X(lf_nfc_help2) \
    X(lf_nfc_select_device) \
    X(lf_nfc_select_device_desc) \
    X(lf_nfc_verify_device) \
    X(lf_nfc_verify_title) \
    X(lf_picture_kb) \
    X(lf_pin_kb) \
    X(lf_recovery) \
    X(lf_recovery_text_1) \
    X(lf_recovery_text_2) \
    X(lf_recovery_title_1) \
    X(lf_recovery_title_2) \
    X(lf_select_faceid) \
    X(lf_technology_select) \
    X(lf_time_to_unlock) \
    X(lf_touchid_text) \
    X(lf_touchid_title) \
    X(link_other_cancelled) \
    X(link_other_failed) \
    X(link_wrong_code) \
    X(load_error_hint) \
    X(load_error_name_not_found) \
    X(load_error_other) \
    X(load_error_refused) \
    X(load_error_timed_out) \
    X(load_error_title) \
    X(load_error_untrusted) \
    X(login_running) \
    X(main_page) \
    X(menu_hidden) \
    X(menu_opensource) \
    X(menu_visible) \
    X(message_aw) \
    X(message_closed_meeting_room) \
    X(message_communication_time_out) \
    X(message_duplicit_identity) \
    X(message_duplicit_meeting_room) \
    X(message_fsp) \
    X(message_global_replica_required) \
    X(message_homevux_error) \
    X(message_locked_id) \
    X(message_mct) \
    X(message_met) \
    X(message_mi) \
    X(message_missing_identity) \
    X(message_missing_off_line_reference) \
    X(message_mre) \
    X(message_mwe) \
    X(message_obsolete_other_vorn) \
    X(message_obsolete_this_vorn) \
    X(message_ok) \
    X(message_pfsp) \
    X(message_rdf) \
    X(message_replica_impossible) \
    X(message_replica_rut) \
    X(message_replica_urm) \
    X(message_replica_utr) \
    X(message_replica_verification) \
    X(message_seconary_communication_error) \
    X(message_secondary_synchronization_failed) \
    X(message_ufo) \
    X(message_umsg_cr) \
    X(message_umsg_cr_chars) \
    X(message_umsg_pc) \
    X(message_umsg_pc_chars) \
    X(message_umsg_ssp) \
    X(message_umv) \
    X(message_unknown_meeting_room) \
    X(message_unknown_secondary_service_provider) \
    X(message_unknown_user) \
    X(message_unvalid_id) \
    X(message_usp) \
    X(mode) \
    X(name_this_vorn) \
    X(new_tab) \
    X(no) \
    X(no_activity) \
    X(not_found) \
    X(notification_long_lev_1) \
    X(notification_long_lev_2) \
    X(notification_long_lev_3) \
    X(offline_label_login) \
    X(offline_label_loginword) \
    X(offline_label_password) \
    X(ok) \
    X(otp_label_login) \
    X(otp_label_password) \
    X(otp_login) \
    X(page_not_found_text) \
    X(page_not_found_title) \
    X(pc_create_now) \
    X(pc_create_now_text) \
    X(personal_code_manage) \
    X(personal_code_manage_text) \
    X(personal_code_missing) \
    X(enter_code) \
    X(scan_pick_picture) \
    X(enter_code_text) \
    X(qr_error) \
    X(qr_no_code) \
    X(qr_scan) \
    X(scan_choose_picture) \
    X(scan_picture_types) \
    X(scan_open) \
    X(scan_paste_title) \
    X(scan_paste_question) \
    X(scan_paste) \
    X(scan_choose_file) \
    X(read_values_error) \
    X(read_values_for) \
    X(reason_failure_comm_error) \
    X(reason_failure_duplicate_replica) \
    X(reason_failure_general_error) \
    X(reason_failure_missing_personal_factor) \
    X(reason_failure_not_accept_user) \
    X(reason_failure_secondary_vorn_error) \
    X(reason_failure_timeout_expires) \
    X(reason_failure_vorn_off) \
    X(reason_failure_wrong_personal_factor) \
    X(rechange_not_due) \
    X(reinit_drops_code) \
    X(replica_title) \
    X(reset) \
    X(restore_tab) \
    X(restore_tabs) \
    X(scan) \
    X(scan_qr_code) \
    X(search) \
    X(security_level_title) \
    X(server_remove) \
    X(server_text_invalid) \
    X(servers) \
    X(servers_none) \
    X(servers_text) \
    X(settings) \
    X(store_in_use) \
    X(store_lock_cannot_lock) \
    X(store_lock_cannot_make) \
    X(store_lock_error) \
    X(store_lock_folder) \
    X(store_lock_link) \
    X(store_lock_not_plain) \
    X(store_lock_read_only) \
    X(store_values_error) \
    X(store_values_for) \
    X(success) \
    X(tab_close) \
    X(tab_close_active) \
    X(unknown_operation) \
    X(unknown_provider) \
    X(version) \
    X(vorn_language) \
    X(vorn_language_text) \
    X(vorn_name) \
    X(vorn_name_text) \
    X(vorn_not_named) \
    X(vorn_recovery) \
    X(vorn_recovery_text_1) \
    X(vorn_recovery_text_2) \
    X(vorn_recovery_title_1) \
    X(vorn_recovery_title_2) \
    X(vorn_setup) \
    X(vorn_sound) \
    X(vorn_sound_text) \
    X(warning) \
    X(working) \
    X(working_other_code) \
    X(working_server) \
    X(working_store) \
    X(workspace_name_missing) \
    X(workspace_not_reached) \
    X(yes)

namespace vorn {

// The table of the user interface's texts: one accessor per text key, each
// answering from the current language (absent when that table lacks the key;
// there is no fallback to another language).
class VornRes : public ResAbstract {
public:
    // Only hands the set to ResAbstract, which starts with an empty current table. Until setLang()
    // has run, each accessor therefore answers absent, even for keys the set contains;
    // fromResource() makes that call itself, and other code that builds a VornRes must do the
    // same. A null set is accepted here: setLang() then finds neither the wanted table nor English
    // and installs an empty one, so lookups go on answering absent rather than failing. The set is
    // shared and const, so several objects can use one set and each keep its own language.
    explicit VornRes(std::shared_ptr<const LangTables> tables) : ResAbstract(std::move(tables)) {}

    // A new table over the resource "/res.dat", English selected. A resource
    // that is missing or cannot be read is an error (RuntimeException).
    static std::shared_ptr<VornRes> fromResource(const ResourceLoader& loader);

// The ## operator joins the key to the accessor's name and # turns it into the string that is
// looked up: back gives get_back(), which returns get("back"). Function and lookup key therefore
// cannot drift apart, and renaming an entry changes both, so the resource's tables need the new
// spelling too. Two kinds of mistake show at different times: a call to an accessor that is not in
// the list does not compile, while a listed key that the current table lacks compiles and yields
// an absent value at run time. Callers have to handle that absence.
#define VORN_RES_ACCESSOR(key) \
    std::optional<std::string> get_##key() const { return get(#key); }
    // Writes out one accessor for each entry, so adding a line to the list is enough to declare it
    // and to bring it into keys(). An entry has to be usable as part of a C++ name, and the same
    // key twice would declare one member function twice and fail to compile. Each list line but
    // the last ends in a backslash; an entry added at the end needs one on the line before it, and
    // a // comment between entries would swallow those that follow. Removing
    // reason_failure_not_accept_user or link_other_cancelled breaks saysDeclined(), which calls
    // their accessors.
    VORN_RES_KEYS(VORN_RES_ACCESSOR)
#undef VORN_RES_ACCESSOR

    // Every text key, in ascending order.
    static const std::vector<std::string_view>& keys();

    // Whether a run's end text tells of a decline, the user's or the other
    // device's of a link: no error, told by `get_declined` on every front end.
    bool saysDeclined(const std::optional<std::string>& text) const;
};

}  // namespace vorn
