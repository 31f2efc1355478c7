/* Field tables of the order and vehicle records, in interface slot order.
 *
 * Each entry is X(KIND, Name, pos, width, a, b). The interface declarations and the
 * implementation are both generated from these lists, so the slot order is written down once.
 * Positions and widths are in characters inside the 1847-character data block.
 *
 * Kinds and the slots each entry takes:
 *   TEXT      Get(pStr), Set(value)                        text field
 *   PLATE     Get(pStr, skip), Set(value)                  licence plate, normalised on request
 *   KBA       Get(pStr), Set(value)                        KBA number, blank after the 4th character
 *   TWOFORM   Get(pStr), Set(value)                        short form at pos/width, long form at a/b
 *   TIME      Get(), Set(t)                                time field
 *   TIME3     Get(), GetAsStr(pStr), Set(t)                time field, display text in between
 *   ASSTR     GetAsStr(pStr)                               display text of a time field
 *   NUMBER    Get(), Set(n)                                4-digit number
 *   FLAG      Get(), Set(b)                                'T' / 'F'
 *   CHAR      Get(), Set(c)     a = allowed characters     stored first, then validated
 *   AMOUNT    Get(), Set(x)                                8-character decimal number
 *   STATE     Get(), Set(c)                                order state (own logic)
 *   RESULT    Get(), Set(c)                                result code '0'-'7' (own logic)
 *   PREDICATE Name()                                       boolean query (own logic)
 */
#ifndef QOV3_FIELDS_H
#define QOV3_FIELDS_H

/* The slot order follows the sequence of entries, not the positions. For example, CustNr at
   position 0 takes slots 31/32, after the order fields. Adjacent fields tile the block: OrderTxt
   ends at 365 + 79 = 444, where OrderState starts, and VehCustNr follows at 445. TWOFORM long
   forms also chain: planned worker 909 + 30 = 939, real worker 939 + 30 = 969, where
   OrderPlannedGroup starts. ItemNumber's long form ends at 809 + 22 = 831, the start of
   VehGovernmentID. PREDICATE entries carry zero positions because they store nothing. */
#define QOV_ORDER_FIELDS(X) \
    X(TEXT, OrderDId, 259, 10, 0, 0)                      /*   7/8   */ \
    X(TEXT, OrderPlannedDLoc, 269, 10, 0, 0)              /*   9/10  */ \
    X(TEXT, OrderRealDLoc, 279, 10, 0, 0)                 /*  11/12  */ \
    X(TIME, OrderPlannedStart, 289, 14, 0, 0)             /*  13/14  */ \
    X(TIME, OrderRealStart, 303, 14, 0, 0)                /*  15/16  */ \
    X(TIME, OrderPlannedEnd, 317, 14, 0, 0)               /*  17/18  */ \
    X(TIME, OrderRealEnd, 331, 14, 0, 0)                  /*  19/20  */ \
    X(ASSTR, OrderPlannedStart, 289, 14, 0, 0)            /*  21     */ \
    X(ASSTR, OrderRealStart, 303, 14, 0, 0)               /*  22     */ \
    X(ASSTR, OrderPlannedEnd, 317, 14, 0, 0)              /*  23     */ \
    X(ASSTR, OrderRealEnd, 331, 14, 0, 0)                 /*  24     */ \
    X(TWOFORM, OrderPlannedWorker, 345, 10, 909, 30)      /*  25/26  */ \
    X(TWOFORM, OrderRealWorker, 355, 10, 939, 30)         /*  27/28  */ \
    X(TEXT, OrderTxt, 365, 79, 0, 0)                      /*  29/30  */ \
    X(TEXT, CustNr, 0, 10, 0, 0)                          /*  31/32  */ \
    X(TEXT, CustLastName, 10, 30, 0, 0)                   /*  33/34  */ \
    X(TEXT, CustFirstName, 40, 30, 0, 0)                  /*  35/36  */ \
    X(TEXT, CustAddress, 70, 30, 0, 0)                    /*  37/38  */ \
    X(TEXT, CustZip, 100, 9, 0, 0)                        /*  39/40  */ \
    X(TEXT, CustCity, 109, 30, 0, 0)                      /*  41/42  */ \
    X(TEXT, CustTel, 139, 20, 0, 0)                       /*  43/44  */ \
    X(TEXT, CustFax, 159, 20, 0, 0)                       /*  45/46  */ \
    X(TEXT, CustTxt, 179, 80, 0, 0)                       /*  47/48  */ \
    X(TEXT, VehCustNr, 445, 10, 0, 0)                     /*  49/50  */ \
    X(TEXT, VehDbNr, 455, 10, 0, 0)                       /*  51/52  */ \
    X(PLATE, VehLicPlate, 465, 15, 0, 0)                  /*  53/54  */ \
    X(TEXT, VehIdentNr, 480, 25, 0, 0)                    /*  55/56  */ \
    X(KBA, VehKbaNr, 505, 10, 0, 0)                       /*  57/58  */ \
    X(TEXT, VehManufac, 515, 20, 0, 0)                    /*  59/60  */ \
    X(TEXT, VehModell, 535, 40, 0, 0)                     /*  61/62  */ \
    X(TEXT, VehKm, 575, 10, 0, 0)                         /*  63/64  */ \
    X(TIME, VehTime, 585, 14, 0, 0)                       /*  65/66  */ \
    X(ASSTR, VehTime, 585, 14, 0, 0)                      /*  67     */ \
    X(PREDICATE, OrderIsStarted, 0, 0, 0, 0)              /*  68     */ \
    X(PREDICATE, OrderIsFinished, 0, 0, 0, 0)             /*  69     */ \
    X(STATE, OrderState, 444, 1, 0, 0)                    /*  70/71  */ \
    X(RESULT, ResultCode, 599, 1, 0, 0)                   /*  72/73  */ \
    X(FLAG, Permission, 600, 1, 0, 0)                     /*  74/75  */ \
    X(ASSTR, NextInspection, 601, 14, 0, 0)               /*  76     */ \
    X(TIME, NextInspection, 601, 14, 0, 0)                /*  77/78  */ \
    X(AMOUNT, NominalAmount, 615, 8, 0, 0)                /*  79/80  */ \
    X(AMOUNT, ActualAmount, 623, 8, 0, 0)                 /*  81/82  */ \
    X(TWOFORM, ItemNumber, 631, 15, 809, 22)              /*  83/84  */ \
    X(TEXT, CustCompany, 646, 50, 0, 0)                   /*  85/86  */ \
    X(TEXT, CustTitle, 696, 6, 0, 0)                      /*  87/88  */ \
    X(TEXT, CustMobilePhone, 702, 18, 0, 0)               /*  89/90  */ \
    X(TEXT, CustState, 720, 30, 0, 0)                     /*  91/92  */ \
    X(TEXT, VehCategory, 750, 3, 0, 0)                    /*  93/94  */ \
    X(TEXT, VehKbaNr1, 753, 4, 0, 0)                      /*  95/96  */ \
    X(TEXT, VehTypeKey, 757, 4, 0, 0)                     /*  97/98  */ \
    X(TEXT, VehTecDocKey, 761, 6, 0, 0)                   /*  99/100 */ \
    X(TEXT, VehCountryId, 767, 3, 0, 0)                   /* 101/102 */ \
    X(TEXT, AmountUnit, 770, 1, 0, 0)                     /* 103/104 */ \
    X(TEXT, UserId, 771, 13, 0, 0)                        /* 105/106 */ \
    X(TEXT, ExpertiseNumber, 784, 10, 0, 0)               /* 107/108 */ \
    X(TEXT, Expert, 794, 15, 0, 0)                        /* 109/110 */ \
    X(TEXT, VehGovernmentID, 831, 18, 0, 0)               /* 111/112 */ \
    X(TEXT, VehLocation, 849, 40, 0, 0)                   /* 113/114 */ \
    X(TEXT, OrderPlannedWorkerCode, 889, 10, 0, 0)        /* 115/116 */ \
    X(TEXT, OrderRealWorkerCode, 899, 10, 0, 0)           /* 117/118 */ \
    X(TEXT, OrderPlannedGroup, 969, 20, 0, 0)             /* 119/120 */ \
    X(TEXT, OrderRealGroup, 989, 20, 0, 0)                /* 121/122 */ \
    X(TEXT, OrderComment, 1009, 100, 0, 0)                /* 123/124 */ \
    X(TEXT, OrderSecurityToken, 1109, 100, 0, 0)          /* 125/126 */ \
    X(TEXT, CustTelOffice, 1209, 20, 0, 0)                /* 127/128 */ \
    X(TEXT, CustEmail, 1229, 40, 0, 0)                    /* 129/130 */ \
    X(TEXT, CustSocialAccount, 1269, 40, 0, 0)            /* 131/132 */ \
    X(TEXT, CustSocialProvider, 1309, 40, 0, 0)           /* 133/134 */ \
    X(TEXT, CustVoipAccount, 1349, 40, 0, 0)              /* 135/136 */ \
    X(TEXT, CustVoipProvider, 1389, 40, 0, 0)             /* 137/138 */

/* Vehicle positions run back to back from 0, ending at VehHasEmissionCode, 1003 + 1 = 1004, well
   inside 1847. For example, the TIME3 field VehTime at 120 + 14 ends where VehVolume begins at
   134, and Symptom at 336 + 350 ends where VehCategory begins at 686. For CHAR entries, the a
   column is a UTF-16 literal of the accepted characters. VehParkingBrakeAxle accepts only F or R,
   and the sets for VehWeightUnit, VehUse and VehTransmission include a space. */
#define QOV_VEHICLE_FIELDS(X) \
    X(PLATE, VehLicPlate, 0, 15, 0, 0)                    /*   7/8   */ \
    X(TEXT, VehIdentNr, 15, 25, 0, 0)                     /*   9/10  */ \
    X(KBA, VehKbaNr, 40, 10, 0, 0)                        /*  11/12  */ \
    X(TEXT, VehManufac, 50, 20, 0, 0)                     /*  13/14  */ \
    X(TEXT, VehModell, 70, 40, 0, 0)                      /*  15/16  */ \
    X(TEXT, VehKm, 110, 10, 0, 0)                         /*  17/18  */ \
    X(TIME3, VehTime, 120, 14, 0, 0)                      /*  19-21  */ \
    X(TEXT, VehVolume, 134, 6, 0, 0)                      /*  22/23  */ \
    X(NUMBER, VehPower, 140, 4, 0, 0)                     /*  24/25  */ \
    X(CHAR, VehFuel, 144, 1, u"CDGLMPU", 0)               /*  26/27  */ \
    X(FLAG, VehCatalytic, 145, 1, 0, 0)                   /*  28/29  */ \
    X(FLAG, VehTurbo, 146, 1, 0, 0)                       /*  30/31  */ \
    X(TEXT, VehMaxRPM, 147, 6, 0, 0)                      /*  32/33  */ \
    X(TEXT, VehMotorCode, 153, 18, 0, 0)                  /*  34/35  */ \
    X(TEXT, VehIgnitionSystem, 171, 15, 0, 0)             /*  36/37  */ \
    X(TEXT, VehGearCode, 186, 10, 0, 0)                   /*  38/39  */ \
    X(TIME3, VehRegistrtn, 196, 14, 0, 0)                 /*  40-42  */ \
    X(TIME3, VehLastRegistrtn, 210, 14, 0, 0)             /*  43-45  */ \
    X(NUMBER, VehProducedFrom, 224, 4, 0, 0)              /*  46/47  */ \
    X(NUMBER, VehProducedUntil, 228, 4, 0, 0)             /*  48/49  */ \
    X(TEXT, VehWeight, 232, 6, 0, 0)                      /*  50/51  */ \
    X(TEXT, VehBrakingSystem, 238, 4, 0, 0)               /*  52/53  */ \
    X(CHAR, VehServiceBrake, 242, 1, u"HMPX", 0)          /*  54/55  */ \
    X(CHAR, VehSecondaryBrake, 243, 1, u"HMPX", 0)        /*  56/57  */ \
    X(CHAR, VehParkingBrake, 244, 1, u"HMPX", 0)          /*  58/59  */ \
    X(CHAR, VehParkingBrakeControl, 245, 1, u"HF", 0)     /*  60/61  */ \
    X(CHAR, VehParkingBrakeAxle, 246, 1, u"FR", 0)        /*  62/63  */ \
    X(FLAG, Veh4x4, 247, 1, 0, 0)                         /*  64/65  */ \
    X(NUMBER, VehNoiseTestRPM, 248, 4, 0, 0)              /*  66/67  */ \
    X(NUMBER, VehNoise, 252, 4, 0, 0)                     /*  68/69  */ \
    X(TEXT, VehTyres, 256, 80, 0, 0)                      /*  70/71  */ \
    X(TEXT, Symptom, 336, 350, 0, 0)                      /*  72/73  */ \
    X(TEXT, VehCategory, 686, 3, 0, 0)                    /*  74/75  */ \
    X(TEXT, VehKbaNr1, 689, 4, 0, 0)                      /*  76/77  */ \
    X(TEXT, VehTypeKey, 693, 4, 0, 0)                     /*  78/79  */ \
    X(TEXT, VehTecDocKey, 697, 6, 0, 0)                   /*  80/81  */ \
    X(TEXT, VehCountryId, 703, 3, 0, 0)                   /*  82/83  */ \
    X(TEXT, VehVerballyType, 706, 30, 0, 0)               /*  84/85  */ \
    X(FLAG, VehDieselEDC, 736, 1, 0, 0)                   /*  86/87  */ \
    X(TEXT, VehMaxWeight, 737, 6, 0, 0)                   /*  88/89  */ \
    X(TEXT, VehTecWeight, 743, 6, 0, 0)                   /*  90/91  */ \
    X(TEXT, VehTrailingLoad, 749, 6, 0, 0)                /*  92/93  */ \
    X(CHAR, VehWeightUnit, 755, 1, u" KNT", 0)            /*  94/95  */ \
    X(NUMBER, VehExhaustTracts, 756, 4, 0, 0)             /*  96/97  */ \
    X(CHAR, VehUse, 760, 1, u" CLMPRT", 0)                /*  98/99  */ \
    X(TEXT, VehMotorID, 761, 20, 0, 0)                    /* 100/101 */ \
    X(NUMBER, VehProduction, 781, 4, 0, 0)                /* 102/103 */ \
    X(NUMBER, VehNumAxles, 785, 4, 0, 0)                  /* 104/105 */ \
    X(CHAR, VehTransmission, 789, 1, u" AM", 0)           /* 106/107 */ \
    X(TEXT, VehGovernmentID, 790, 18, 0, 0)               /* 108/109 */ \
    X(TEXT, VehOemKey1, 808, 10, 0, 0)                    /* 110/111 */ \
    X(TEXT, VehOemProvider1, 818, 20, 0, 0)               /* 112/113 */ \
    X(TEXT, VehOemKey2, 838, 10, 0, 0)                    /* 114/115 */ \
    X(TEXT, VehOemProvider2, 848, 20, 0, 0)               /* 116/117 */ \
    X(TEXT, VehOemKey3, 868, 10, 0, 0)                    /* 118/119 */ \
    X(TEXT, VehOemProvider3, 878, 20, 0, 0)               /* 120/121 */ \
    X(TEXT, VehLocation, 898, 40, 0, 0)                   /* 122/123 */ \
    X(TEXT, VehColor, 938, 20, 0, 0)                      /* 124/125 */ \
    X(TEXT, VehFleetNumber, 958, 30, 0, 0)                /* 126/127 */ \
    X(TIME3, VehDeRegistrtn, 988, 14, 0, 0)               /* 128-130 */ \
    X(FLAG, VehIsRegistered, 1002, 1, 0, 0)               /* 131/132 */ \
    X(FLAG, VehHasEmissionCode, 1003, 1, 0, 0)            /* 133/134 */

#endif
